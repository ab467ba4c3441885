// AddressSanitizer settings for the fuzz targets, which run thousands of
// short inputs a second: a smaller quarantine of freed memory (reused sooner,
// so fewer fresh pages to fault in) and two frames of each allocation's
// stack. ASAN_OPTIONS in the environment overrides them: replay a finding
// with ASAN_OPTIONS=malloc_context_size=30 for whole stacks.

extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16:malloc_context_size=2";
}
