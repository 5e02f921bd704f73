#include "ink_model.h"

#include <algorithm>
#include <cmath>

namespace vestrel::cmyk_table {

namespace {

// Solid primaries, indexed by a bit mask of the inks (bit 0 cyan, 1 magenta, 2 yellow, 3 black).
constexpr std::array<std::array<double, 3>, 8> kPrimaries = {{
    {255, 255, 255},  // paper
    {0, 168, 236},    // cyan
    {227, 0, 123},    // magenta
    {61, 16, 123},    // cyan + magenta
    {248, 244, 0},    // yellow
    {0, 159, 60},     // cyan + yellow
    {223, 0, 36},     // magenta + yellow
    {53, 39, 51},     // cyan + magenta + yellow
}};

double Primary(int inks, int channel) {
  return (inks & (1 << kBlack)) ? 0.0 : kPrimaries[static_cast<size_t>(inks)][channel];
}

// Calibration: the colour of one ink alone at a tone, per channel.
struct Calibration {
  double low_tone, high_tone;
  std::array<double, 3> low, high;
};
constexpr Calibration kCyanCalibration = {0.05, 0.5, {245, 250, 254}, {141, 207, 244}};
constexpr Calibration kBlackCalibration = {0.05, 0.5, {245, 245, 245}, {149, 149, 149}};

// a(t) = t + t (1 - t) (p + q t).
struct ToneCurve {
  double p = 0, q = 0;
  double operator()(double t) const { return std::clamp(t + t * (1 - t) * (p + q * t), 0.0, 1.0); }
};

// The curve through (t1, a1) and (t2, a2): solves the two linear equations for p and q.
ToneCurve CurveThrough(double t1, double a1, double t2, double a2) {
  const double r1 = (a1 - t1) / (t1 * (1 - t1));  // = p + q t1
  const double r2 = (a2 - t2) / (t2 * (1 - t2));  // = p + q t2
  ToneCurve curve;
  curve.q = (r2 - r1) / (t2 - t1);
  curve.p = r1 - curve.q * t1;
  return curve;
}

// Coverage that makes one ink alone give value v in a channel whose solid value is solid.
double CoverageFor(double v, double solid) {
  return (255.0 - v) / (255.0 - solid);
}

struct Model {
  std::array<std::array<ToneCurve, 3>, 4> curves;  // [ink][channel]

  Model() {
    for (int ch = 0; ch < 3; ++ch) {
      const Calibration& c = kCyanCalibration;
      const double solid = Primary(1 << kCyan, ch);
      curves[kCyan][ch] = CurveThrough(c.low_tone, CoverageFor(c.low[ch], solid), c.high_tone,
                                       CoverageFor(c.high[ch], solid));
      const Calibration& k = kBlackCalibration;
      curves[kBlack][ch] = CurveThrough(k.low_tone, CoverageFor(k.low[ch], 0), k.high_tone,
                                        CoverageFor(k.high[ch], 0));
      curves[kMagenta][ch] = curves[kBlack][ch];
      curves[kYellow][ch] = curves[kBlack][ch];
    }
  }
};

const Model& TheModel() {
  static const Model model;
  return model;
}

}  // namespace

Rgb InkColor(double c, double m, double y, double k) {
  const Model& model = TheModel();
  const std::array<double, 4> tones = {c, m, y, k};
  Rgb result{};
  for (int ch = 0; ch < 3; ++ch) {
    std::array<double, 4> coverage{};
    for (int ink = 0; ink < 4; ++ink)
      coverage[ink] = model.curves[ink][ch](tones[ink]);
    double value = 0;
    for (int inks = 0; inks < 16; ++inks) {
      double weight = 1;
      for (int ink = 0; ink < 4; ++ink)
        weight *= (inks & (1 << ink)) ? coverage[ink] : 1 - coverage[ink];
      value += weight * Primary(inks, ch);
    }
    result[ch] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
  }
  return result;
}

}  // namespace vestrel::cmyk_table
