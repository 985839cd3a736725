#pragma once

#include <QLocale>
#include <QString>

/**
 * The three ways the window writes numbers into its fields. All of them use
 * the decimal separator of @p locale but always the digits 0-9 and a plain
 * '-' sign, whatever digits the locale itself would use.
 */
namespace NumberFormat {

/**
 * The shortest plain decimal text that gives @p value to at most 15
 * significant digits, without trailing zeros: 0.05 -> "0,05" in German.
 */
QString general(long double value, const QLocale &locale = QLocale());

/** A plain decimal integer: 500 -> "500". */
QString integer(int value);

/**
 * @p value rounded once, halves away from zero, to whichever is coarser of
 * four significant digits and two decimals, then written with exactly two
 * decimals: 103.333 -> "103,30", -1.8335 -> "-1,83" in German.
 */
QString fixed(long double value, const QLocale &locale = QLocale());

} // namespace NumberFormat
