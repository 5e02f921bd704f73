#include "imaging/uPngCpu.h"

namespace vestrel {

namespace {

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
bool HasSsse3() {
  return __builtin_cpu_supports("ssse3");
}
bool HasSse41() {
  return __builtin_cpu_supports("sse4.1");
}
bool HasAvx() {
  return __builtin_cpu_supports("avx");
}
#else
bool HasSsse3() {
  return false;
}
bool HasSse41() {
  return false;
}
bool HasAvx() {
  return false;
}
#endif

bool g_ssse3 = HasSsse3();
bool g_sse41 = HasSse41();
bool g_avx = HasAvx();

}  // namespace

void UseExtendedInstructions(bool use) {
  g_ssse3 = use && HasSsse3();
  g_sse41 = use && HasSse41();
  g_avx = use && HasAvx();
}

bool UseSsse3() {
  return g_ssse3;
}

bool UseSse41() {
  return g_sse41;
}

bool UseAvx() {
  return g_avx;
}

}  // namespace vestrel
