// The ink model behind the CMYK conversion table: the colour of a print of cyan, magenta, yellow
// and black ink on white paper, as red, green and blue bytes.
//
// A cellular Neugebauer model with coverage that depends on the light's colour:
//
//  - Sixteen primaries: the colour of every combination of inks printed solid (paper, each ink
//    alone, the overprints). Any combination that contains solid black is black.
//  - Each ink covers, in each of the three channels, a fraction a(t) of the paper when printed at
//    tone t (0 to 1). a(t) = t + t (1 - t) (p + q t): a smooth cubic with a(0) = 0 and a(1) = 1
//    whose two coefficients set its dot gain. Cyan and black were calibrated at 5 and 50
//    percent, which fixes p and q for each of their channels; magenta and yellow follow black's
//    curve.
//  - A channel's value is the primaries' values weighted by the chance of each combination of
//    inks under the coverages (the Demichel weights), rounded to the nearest byte.
//
// Solid inks thus give their primaries exactly, one ink at a calibrated tone gives its measured
// colour exactly, and everything in between varies smoothly with every ink. (The primaries
// themselves are measurements: green rises from cyan + magenta to all three inks, so not every
// channel falls as ink is added.)
#pragma once

#include <array>
#include <cstdint>

namespace vestrel::cmyk_table {

enum Ink { kCyan, kMagenta, kYellow, kBlack };
enum Channel { kRed, kGreen, kBlue };

using Rgb = std::array<uint8_t, 3>;

// The colour printed with the four inks at tones c, m, y, k (each 0 to 1).
Rgb InkColor(double c, double m, double y, double k);

}  // namespace vestrel::cmyk_table
