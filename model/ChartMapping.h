#pragma once

#include <array>

/**
 * The fixed pixel geometry of the chart. The same mapping serves tracing,
 * the background picture and the cursor readout; it never changes with
 * window or parameters.
 */
namespace ChartMapping {

constexpr int Width = 640;
constexpr int Height = 680;
constexpr int AxisColumn = 320;
constexpr long double RadiansPerColumn = 1e-4L;
constexpr int BaselineRow = 620;
constexpr int RowsPerUnit = 600;
constexpr long double RowsPerPercent = RowsPerUnit / 100.0L;
constexpr int FirstColumn = 0;
constexpr int LastColumn = 640; // traced, though it lies just outside the surface
constexpr int ColumnCount = LastColumn - FirstColumn + 1;

// Where the pen stands before a trace's first column: left of the chart, so
// that of the segment to the first vertex only its end in column 0 shows.
constexpr int PenStartX = -20;
constexpr int PenStartY = 600;

// The vertical axis runs from row 1 down to the bottom of the tick marks.
constexpr int AxisTop = 1;
constexpr int TickTop = BaselineRow + 1;
constexpr int TickBottom = 627;
// Ticks at -1.5, -1.0, -0.5, +0.5, +1.0 and +1.5 degrees (0.5 degrees is 87.27 columns).
constexpr std::array<int, 6> TickColumns = { 58, 146, 233, 407, 494, 582 };

constexpr long double DegreesPerRadian = 57.295779513082320877L;

/** Angle in radians of chart column @p x. */
long double columnToAngle(int x);

/** Nearest integer, ties to the even neighbour. */
long double roundHalfEven(long double value);

/** Chart row of relative intensity @p intensity (1 is row 20, 0 the baseline). */
int intensityToRow(long double intensity);

/** Angle in degrees that cursor column @p x stands for. */
long double columnToDegrees(int x);

/** Intensity in percent that cursor row @p y stands for. */
long double rowToPercent(int y);

} // namespace ChartMapping
