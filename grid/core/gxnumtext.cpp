#include "grid/core/gxnumtext.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits at p, and how many.
const char* SkipDigits(const char* p, int& n)
{
    n = 0;
    while (IsDigit(*p)) ++p, ++n;
    return p;
}

}  // namespace

BOOL GXTextIsNumber(const char* pszText, double& value)
{
    if (!pszText) return FALSE;
    const char* p = pszText;
    while (IsBlank(*p)) ++p;
    const char* start = p;
    // Checked by hand first: the C library would also take hexadecimal, "inf" and "nan".
    if (*p == '+' || *p == '-') ++p;
    int nInt = 0, nFrac = 0;
    p = SkipDigits(p, nInt);
    if (*p == '.') p = SkipDigits(p + 1, nFrac);
    if (nInt + nFrac == 0) return FALSE;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        int nExp = 0;
        q = SkipDigits(q, nExp);
        if (nExp == 0) return FALSE;
        p = q;
    }
    const char* end = p;
    while (IsBlank(*p)) ++p;
    if (*p) return FALSE;
    const std::string number(start, size_t(end - start));
    errno = 0;
    const double v = std::strtod(number.c_str(), nullptr);
    // Too large for a double is no number a field or a bound can take.
    if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1)) return FALSE;
    value = v;
    return TRUE;
}
