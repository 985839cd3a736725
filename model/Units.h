#pragma once

/**
 * The units the window speaks in, and the SI units the model computes in.
 * The aperture bar counts micrometres, the wavelength bar nanometres; the
 * model takes metres; the aperture field shows millimetres.
 */
namespace Units {

/** @p micrometres (the aperture bar's position) in metres. */
constexpr long double fromMicrometres(int micrometres)
{
    return micrometres * 1e-6L;
}

/** @p nanometres (the wavelength bar's position) in metres. */
constexpr long double fromNanometres(int nanometres)
{
    return nanometres * 1e-9L;
}

/** @p metres in millimetres, as the aperture field shows them. */
constexpr long double toMillimetres(long double metres)
{
    return metres * 1000;
}

} // namespace Units
