#include "ChartMapping.h"

#include <cfenv>
#include <cmath>

namespace ChartMapping {

long double columnToAngle(int x)
{
    const int k = x - AxisColumn;
    return k * RadiansPerColumn;
}

long double roundHalfEven(long double value)
{
    // rint follows the current rounding mode, which is to-nearest-even unless
    // somebody changed it; say so explicitly rather than rely on it.
    const int previous = std::fegetround();
    if (previous == FE_TONEAREST)
        return std::rint(value);
    std::fesetround(FE_TONEAREST);
    const long double r = std::rint(value);
    std::fesetround(previous);
    return r;
}

int intensityToRow(long double intensity)
{
    return BaselineRow - static_cast<int>(roundHalfEven(RowsPerUnit * intensity));
}

long double columnToDegrees(int x)
{
    return (x - AxisColumn) * DegreesPerRadian * RadiansPerColumn;
}

long double rowToPercent(int y)
{
    return (BaselineRow - y) / RowsPerPercent;
}

} // namespace ChartMapping
