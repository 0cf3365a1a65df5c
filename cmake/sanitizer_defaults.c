/* Leaks that belong to system libraries the toolkit loads, not to this program: the session bus
   client keeps its connection buffers until exit. */
const char* __lsan_default_suppressions(void) {
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}
