// The rows of the traced curves over the scroll bars' whole range, one line
// per aperture and wavelength: "D LAMBDA SLIT CIRCLE", the last two a
// checksum of the curve's 641 rows as the window traces them. Every
// SAMPLE-th pair also gets a line "exact D LAMBDA SLIT CIRCLE" from the
// extended-precision evaluation at every column. The desktop build and the
// browser build (run under node) must print the same table.
// usage: curve_rows [SAMPLE]   (default 97)
#include "CurveTracer.h"
#include "ScrollBarRanges.h"
#include "Units.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// FNV-1a over the rows of the 641 column vertices.
std::uint64_t checksum(const CurvePolyline &polyline)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const QPoint &vertex : polyline) {
        hash ^= std::uint32_t(vertex.y());
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace

int main(int argc, char *argv[])
{
    const int sample = argc > 1 ? std::atoi(argv[1]) : 97;
    int pair = 0;
    using namespace ScrollBarRanges;
    for (int micrometres = ApertureMinimum; micrometres <= ApertureMaximum; ++micrometres) {
        for (int nanometres = WavelengthMinimum; nanometres <= WavelengthMaximum; ++nanometres, ++pair) {
            const long double diameter = Units::fromMicrometres(micrometres);
            const long double wavelength = Units::fromNanometres(nanometres);
            std::printf("%d %d %016llx %016llx\n", micrometres, nanometres,
                (unsigned long long)checksum(computeCurveFast(Curve::Slit, diameter, wavelength)),
                (unsigned long long)checksum(computeCurveFast(Curve::Circle, diameter, wavelength)));
            if (sample > 0 && pair % sample == 0)
                std::printf("exact %d %d %016llx %016llx\n", micrometres, nanometres,
                    (unsigned long long)checksum(
                        computeCurveExact(curveKind(Curve::Slit).intensity, diameter, wavelength)),
                    (unsigned long long)checksum(
                        computeCurveExact(curveKind(Curve::Circle).intensity, diameter, wavelength)));
        }
    }
    return 0;
}
