// Sanitizer test mode only (linked into every program when ZV_SANITIZE is on): libraries are never
// unloaded. A library the program loads and unloads again before it exits (the GL driver, for one)
// would otherwise leave its leaks reported without a name, and scripts/lsan.supp could not tell
// them from the program's own.
extern "C" int dlclose(void*)
{
    return 0;
}
