#pragma once

// Measuring printed pages as a ruler would: a PDF page rasterised by
// pdftoppm, the centres of the dark lines met along a row or a column, and
// a calibration sheet's crosses and ticks checked against the places it
// states.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/line_file.h"
#include "print/calibration.h"
#include "support/ppm.h"

namespace lumora::test_support {

// Page `page` of `pdf` at `dpi`; an empty raster when pdftoppm fails.
inline Ppm rasterise(const std::filesystem::path& pdf, int dpi, const std::filesystem::path& folder, int page = 1) {
  const std::string prefix = (folder / ("raster-" + std::to_string(dpi) + "-" + std::to_string(page))).string();
  const std::string command = "pdftoppm -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " -singlefile '" + pdf.string() + "' '" + prefix + "'";
  if (std::system(command.c_str()) != 0) return {};
  return readPpm(readWholeFile(prefix + ".ppm").value_or(""));
}

// How dark a pixel is, 0 (white) to 255 (black).
inline double darkness(const Ppm& page, int x, int y) {
  const std::array<int, 3> pixel = page.at(x, y);
  return 255.0 - (pixel[0] + pixel[1] + pixel[2]) / 3.0;
}

// The centres of the dark runs (darker than mid-grey) along row `y` from
// `x0` to `x1`, each weighted by its darkness.
inline std::vector<double> darkRunsAlongRow(const Ppm& page, int y, int x0, int x1) {
  std::vector<double> centres;
  double weight = 0;
  double moment = 0;
  for (int x = std::max(x0, 0); x <= std::min(x1, page.width - 1) + 1; ++x) {
    const double dark = x <= std::min(x1, page.width - 1) ? darkness(page, x, y) : 0;
    if (dark > 96) {
      weight += dark;
      moment += dark * x;
    } else if (weight > 0) {
      centres.push_back(moment / weight);
      weight = moment = 0;
    }
  }
  return centres;
}

inline std::vector<double> darkRunsAlongColumn(const Ppm& page, int x, int y0, int y1) {
  std::vector<double> centres;
  double weight = 0;
  double moment = 0;
  for (int y = std::max(y0, 0); y <= std::min(y1, page.height - 1) + 1; ++y) {
    const double dark = y <= std::min(y1, page.height - 1) ? darkness(page, x, y) : 0;
    if (dark > 96) {
      weight += dark;
      moment += dark * y;
    } else if (weight > 0) {
      centres.push_back(moment / weight);
      weight = moment = 0;
    }
  }
  return centres;
}

// The one dark line met along a row or column near `expected` (within
// `reach` pixels); NaN when there is not exactly one.
inline double lineAlongRow(const Ppm& page, int y, double expected, int reach) {
  const int at = static_cast<int>(std::lround(expected));
  const std::vector<double> runs = darkRunsAlongRow(page, y, at - reach, at + reach);
  return runs.size() == 1 ? runs.front() : std::nan("");
}

inline double lineAlongColumn(const Ppm& page, int x, double expected, int reach) {
  const int at = static_cast<int>(std::lround(expected));
  const std::vector<double> runs = darkRunsAlongColumn(page, x, at - reach, at + reach);
  return runs.size() == 1 ? runs.front() : std::nan("");
}

// The sheet's crosses where it says they are, and the millimetre ticks of
// its ruler from A to B and of its top edge ruler a millimetre apart, on a
// raster of the whole sheet at `dpi`; each within a pixel.
inline void expectSheetAsStated(const Ppm& page, int dpi, const print::CalibrationSheet& sheet) {
  ASSERT_GT(page.width, 0);
  const auto px = [dpi](double inches) { return inches * dpi; };
  const int reach = static_cast<int>(0.05 * dpi);
  struct Cross {
    const char* name;
    double x, y;
    double armX, armY;  // a point on a vertical arm (same x) and one on a horizontal arm (same y)
  };
  const Cross crosses[] = {{"A", sheet.aX, sheet.aY, sheet.aY - 0.2, sheet.aX - 0.2},
                           {"B", sheet.bX, sheet.aY, sheet.aY - 0.2, sheet.bX + 0.2},
                           {"C", sheet.aX, sheet.cY, sheet.cY + 0.2, sheet.aX - 0.2},
                           {"D", sheet.bX, sheet.cY, sheet.cY + 0.2, sheet.bX + 0.2}};
  for (const Cross& cross : crosses) {
    SCOPED_TRACE(cross.name);
    // Pixel centres lie half a pixel in.
    EXPECT_NEAR(lineAlongRow(page, static_cast<int>(px(cross.armX)), px(cross.x) - 0.5, reach), px(cross.x) - 0.5, 1.0);
    EXPECT_NEAR(lineAlongColumn(page, static_cast<int>(px(cross.armY)), px(cross.y) - 0.5, reach), px(cross.y) - 0.5,
                1.0);
  }
  // The ruler from A to B: a tick every millimetre from A.
  const std::vector<double> ticks =
      darkRunsAlongRow(page, static_cast<int>(px(sheet.aY + 0.03)), static_cast<int>(px(sheet.aX + 0.02)),
                       static_cast<int>(px(sheet.bX - 0.02)));
  const int expectedTicks =
      static_cast<int>(std::floor((sheet.bX - 0.02 - sheet.aX) * 25.4)) - static_cast<int>(std::floor(0.02 * 25.4));
  ASSERT_EQ(static_cast<int>(ticks.size()), expectedTicks);
  for (size_t k = 0; k < ticks.size(); ++k) {
    const double mm = static_cast<double>(k + 1);
    EXPECT_NEAR(ticks[k], px(sheet.aX + mm / 25.4) - 0.5, 1.0) << "tick " << mm << " mm from A";
  }
  // The top edge ruler counts millimetres from the sheet's left edge
  // (looked at clear of the side rulers' ticks).
  const double left = sheet.reachLeft + 0.05 + 0.2;
  const double right = sheet.reachRight - 0.05 - 0.2;
  const std::vector<double> edgeTicks = darkRunsAlongRow(page, static_cast<int>(px(sheet.reachTop + 0.05 + 0.03)),
                                                         static_cast<int>(px(left)), static_cast<int>(px(right)));
  EXPECT_EQ(static_cast<int>(edgeTicks.size()),
            static_cast<int>(std::floor(right * 25.4)) - static_cast<int>(std::ceil(left * 25.4)) + 1);
  const double firstMm = std::ceil(left * 25.4);
  for (size_t k = 0; k < edgeTicks.size(); ++k) {
    const double mm = firstMm + static_cast<double>(k);
    EXPECT_NEAR(edgeTicks[k], px(mm / 25.4) - 0.5, 1.0) << "edge tick at " << mm << " mm";
  }
}

}  // namespace lumora::test_support
