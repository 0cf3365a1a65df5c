/* A stand-in for heightconv_gdal.so as another build of the program would have left it: it says
   it was built for FOREIGN_VERSION with FOREIGN_INTERFACE, or, with FOREIGN_WITHOUT_IDENTITY,
   says nothing, as modules did before they carried their identity. Its entry points are never
   reached: the program must refuse it first. */
#ifdef FOREIGN_WITHOUT_IDENTITY
const void* HeightconvGdalEntryPoints(void) {
    return 0;
}
#else
struct HeightconvGdalIdentity {
    const char* programVersion;
    int interfaceRevision;
};
const struct HeightconvGdalIdentity* HeightconvGdalModuleIdentity(void) {
    static const struct HeightconvGdalIdentity kIdentity = {FOREIGN_VERSION, FOREIGN_INTERFACE};
    return &kIdentity;
}
const void* HeightconvGdalEntryPoints(void) {
    return 0;
}
#endif
