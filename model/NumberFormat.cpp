#include "NumberFormat.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A decimal number 0.d1d2d3... x 10^exponent with its sign.
struct Decimal {
    bool negative = false;
    std::string digits; // no leading zero unless the number is zero
    int exponent = 0; // digits before the decimal point

    bool isZero() const { return digits.find_first_not_of('0') == std::string::npos; }
};

// The binary value correctly rounded to @p significant decimal digits.
Decimal toDecimal(long double value, int significant)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%+.*Le", significant - 1, value);
    Decimal d;
    d.negative = buffer[0] == '-';
    const char *p = buffer + 1;
    for (; *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
    }
    d.exponent = std::atoi(p + 1) + 1;
    return d;
}

// Keep the first @p keep digits, rounding the rest away, halves away from zero.
void roundTo(Decimal &d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    if (keep < 0) {
        d.digits = "0";
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9'; --i)
            d.digits[static_cast<std::size_t>(i)] = '0';
        if (i >= 0) {
            ++d.digits[static_cast<std::size_t>(i)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    if (d.digits.empty())
        d.digits = "0";
}

void stripTrailingZeros(Decimal &d)
{
    const auto last = d.digits.find_last_not_of('0');
    d.digits.resize(last == std::string::npos ? 1 : last + 1);
}

// Digit @p position of the plain notation: 0 is the first digit before the
// point, -1 the first after it.
char digitAt(const Decimal &d, int position)
{
    const int index = d.exponent - 1 - position;
    if (index < 0 || index >= static_cast<int>(d.digits.size()))
        return '0';
    return d.digits[static_cast<std::size_t>(index)];
}

QString plain(const Decimal &d, int decimals, const QLocale &locale)
{
    if (d.isZero())
        return decimals > 0 ? QStringLiteral("0") + locale.decimalPoint() + QString(decimals, QLatin1Char('0'))
                            : QStringLiteral("0");
    QString text;
    if (d.negative)
        text += QLatin1Char('-');
    for (int position = std::max(d.exponent - 1, 0); position >= 0; --position)
        text += QLatin1Char(digitAt(d, position));
    if (decimals > 0) {
        text += locale.decimalPoint();
        for (int position = -1; position >= -decimals; --position)
            text += QLatin1Char(digitAt(d, position));
    }
    return text;
}

} // namespace

namespace NumberFormat {

QString general(long double value, const QLocale &locale)
{
    Decimal d = toDecimal(value, 15);
    stripTrailingZeros(d);
    const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
    return plain(d, decimals, locale);
}

QString integer(int value)
{
    return QString::number(value);
}

QString fixed(long double value, const QLocale &locale)
{
    // Eighteen digits carry everything an extended value holds; the one
    // rounding that counts happens on them.
    Decimal d = toDecimal(value, 18);
    roundTo(d, std::min(4, d.exponent + 2));
    return plain(d, 2, locale);
}

} // namespace NumberFormat
