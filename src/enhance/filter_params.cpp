/*
 * Turns the editor's filter texts into the working integers the pixel operations use, and builds
 * on those values to clear a filter, test it for neutrality, snapshot it for the editor and give
 * its rotation-and-crop geometry. The working values and spotCount change only in
 * parseFilterParams, so it must run after any text or blemish row changes; clearFilterParams ends
 * with it.
 */
#include "enhance/filter_params.h"

#include <algorithm>

#include "common/numeric.h"

namespace lumora::enhance {

namespace {

int leading(const std::string& text) {
  return readLeadingInt(text);
}

int percentTo255(const std::string& text) {
  // The product is formed in 64 bits before rounding; e.g. "50" gives 12750 / 100 = 127.5, which
  // rounds to 128, and "101" gives 257.55, which rounds to 258 and is clamped to 255.
  const int64_t scaled = divideRoundHalfEven(int64_t{leading(text)} * 255, 100);
  return static_cast<int>(std::clamp<int64_t>(scaled, -255, 255));
}

int clamped(const std::string& text, int limit) {
  return std::clamp(leading(text), -limit, limit);
}

}  // namespace

void parseFilterParams(FilterParams& params) {
  const FilterTexts& t = params.texts;
  FilterWorking& w = params.working;
  w.brightness = percentTo255(t.brightness);
  w.contrast = percentTo255(t.contrast);
  w.sharpen = clamped(t.sharpen, 9);
  w.red = clamped(t.red, 100);
  w.green = clamped(t.green, 100);
  w.blue = clamped(t.blue, 100);
  w.yellow = clamped(t.yellow, 100);
  w.magenta = clamped(t.magenta, 100);
  w.cyan = clamped(t.cyan, 100);
  w.rotation = leading(t.rotation);
  // Only rows up to the first with both x and y empty count, so rows {1,2}, {"",""}, {3,4} give a
  // spotCount of 1; a row with just one of x and y empty still counts.
  const auto firstEmpty = std::find_if(params.blemishes.begin(), params.blemishes.end(),
                                       [](const BlemishSpot& spot) { return spot.x.empty() && spot.y.empty(); });
  params.spotCount = static_cast<int>(firstEmpty - params.blemishes.begin());
}

void clearFilterParams(FilterParams& params) {
  params.texts = FilterTexts{};
  params.cropLeft = params.cropTop = params.cropRight = params.cropBottom = 0;
  params.darkCurrentFix = params.highIsoNoiseFilter = params.blemishCorrector = false;
  params.mirror = params.exposureCorrection = false;
  params.blemishes.clear();
  parseFilterParams(params);
}

bool isNeutral(const FilterParams& params) {
  // Compares working values, not texts, so "0" and "00" are both neutral; the blemish corrector
  // switched on with no spots still makes the filter non-neutral.
  return params.working == FilterWorking{} && !params.cropInForce() && !params.darkCurrentFix &&
         !params.highIsoNoiseFilter && !params.blemishCorrector && !params.mirror && !params.exposureCorrection;
}

AppliedFilter appliedFilterOf(const FilterParams& params) {
  AppliedFilter applied;
  applied.working = params.working;
  applied.blemishCount = params.blemishCount();
  applied.crop = {params.cropLeft, params.cropTop, params.cropRight, params.cropBottom};
  applied.switches = {params.darkCurrentFix, params.highIsoNoiseFilter, params.blemishCorrector, params.mirror,
                      params.exposureCorrection};
  return applied;
}

queue::FilterGeometry geometryOf(const FilterParams& params) {
  return {static_cast<double>(params.working.rotation),
          {params.cropLeft, params.cropTop, params.cropRight, params.cropBottom}};
}

}  // namespace lumora::enhance
