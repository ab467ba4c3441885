// AddressSanitizer settings for the fuzz targets, which run thousands of
// short inputs a second: a small quarantine of freed memory (2 MB, many times
// what one input frees, so a use after free within an input is still caught,
// while memory is reused soon enough to stay in the cache) and two frames of
// each allocation's stack. ASAN_OPTIONS in the environment overrides them:
// replay a finding with ASAN_OPTIONS=malloc_context_size=30 for whole stacks.

extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=2:malloc_context_size=2";
}
