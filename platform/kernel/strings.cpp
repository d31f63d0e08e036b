// The lstr* string functions. Comparisons follow the order Win32's word sort
// gives plain ASCII text: punctuation before digits before letters, letters
// alphabetically whatever their case, and lower case first between two texts
// that differ in case alone.
#include <cctype>
#include <cstring>

#include "win/kernel.h"

namespace {

int rank(unsigned char c) {
  if (std::isalpha(c)) return 2;
  if (std::isdigit(c)) return 1;
  return 0;
}

int order(unsigned char a, unsigned char b) {
  int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  int la = std::tolower(a), lb = std::tolower(b);
  if (la != lb) return la < lb ? -1 : 1;
  return 0;
}

int compare(LPCSTR a, LPCSTR b, bool ignoreCase) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  auto* p = reinterpret_cast<const unsigned char*>(a);
  auto* q = reinterpret_cast<const unsigned char*>(b);
  int caseOrder = 0;  // the first difference in case alone, if nothing else differs
  for (; *p && *q; ++p, ++q) {
    if (int d = order(*p, *q)) return d;
    if (!caseOrder && *p != *q) caseOrder = std::islower(*p) ? -1 : 1;
  }
  if (*p || *q) return *p ? 1 : -1;
  return ignoreCase ? 0 : caseOrder;
}

}  // namespace

TW_API int WINAPI lstrlenA(LPCSTR lpString) {
  return lpString ? static_cast<int>(std::strlen(lpString)) : 0;
}

TW_API LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  std::memmove(lpString1, lpString2, std::strlen(lpString2) + 1);
  return lpString1;
}

TW_API LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
  if (!lpString1 || !lpString2) return nullptr;
  if (iMaxLength <= 0) return lpString1;
  // At most iMaxLength - 1 characters, always terminated.
  size_t n = 0;
  size_t limit = static_cast<size_t>(iMaxLength) - 1;
  while (n < limit && lpString2[n]) {
    lpString1[n] = lpString2[n];
    ++n;
  }
  lpString1[n] = '\0';
  return lpString1;
}

TW_API LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2) {
  if (!lpString1 || !lpString2) return nullptr;
  std::memmove(lpString1 + std::strlen(lpString1), lpString2, std::strlen(lpString2) + 1);
  return lpString1;
}

TW_API int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) { return compare(lpString1, lpString2, false); }
TW_API int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) { return compare(lpString1, lpString2, true); }
