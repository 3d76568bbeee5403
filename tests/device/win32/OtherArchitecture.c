/* A library built for the other Windows architecture than the tests (x86
 * beside an x64 build and the other way round): a program can load only a
 * library of its own architecture. */
int __stdcall OtherArchitecture(void) { return 1; }
