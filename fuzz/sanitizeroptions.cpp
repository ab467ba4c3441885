// AddressSanitizer settings for the fuzz targets, which run thousands of
// short inputs a second. A small quarantine of freed memory, 2 MB: a use of
// memory freed less than 2 MB of frees before is caught, which covers what
// nearly every input allocates in all (the largest imports allocate about
// 1.5 to 2 MB), while freed memory comes back soon enough to still be in the
// cache. Two frames of each allocation's stack. ASAN_OPTIONS in the
// environment overrides them: replay a finding with
// ASAN_OPTIONS=malloc_context_size=30 for whole stacks.

extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=2:malloc_context_size=2";
}
