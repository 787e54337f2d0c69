// In sanitizer builds: the caches that system libraries keep until the process ends
// (fonts, GL drivers, the GLib type system, X connections) are not leaks of ours.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SALON_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(SALON_ADDRESS_SANITIZER)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libcairo.so\n"
         "leak:librsvg-2.so\n"
         "leak:libX11.so\n"
         "leak:libxcb.so\n"
         "leak:libdbus-1.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:libGLX.so\n"
         "leak:libLLVM\n"
         "leak:swrast_dri.so\n"
         "leak:libgallium\n";
}
#endif
