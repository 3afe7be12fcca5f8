#pragma once

// The rules of the filter editor that need no window: the sliders' scales,
// how the crop frame is drawn, and the picture the editor refilters on every
// change, which is made at the size it is shown so that a change on a large
// photo shows at once.

#include <cstdint>
#include <string>

#include "enhance/crop_frame.h"
#include "enhance/filter_params.h"
#include "imaging/image.h"
#include "imaging/image_codec.h"
#include "queue/bound_fitting.h"
#include "viewer/slide_show.h"

namespace lumora::viewer {

// "Sharpen" runs -9..9; "Brightness", "Contrast" and the six channels
// -100..100. Sliders run 0..100 with the neutral value at 50.
enum class SliderScale { Sharpen, Percent };

// round((v + 9) / 18 x 100) or round((v + 100) / 200 x 100), halves to even,
// held to 0..100.
[[nodiscard]] int sliderFromValue(SliderScale scale, int value);
// round((p - 50) / 50 x 9) or round((p - 50) / 50 x 100), halves to even.
[[nodiscard]] int valueFromSlider(SliderScale scale, int position);

// The crop frame and its fractions live with the filter being edited.
using enhance::CropFractions;
using enhance::cropFractions;
using enhance::CropFrame;
using enhance::frameOfCrop;

// Draws the frame as a one-pixel line of alternating black and white
// pixels (black where the coordinate along the side is odd); parts outside
// the picture are left out.
void drawCropFrame(imaging::Image& picture, const CropFrame& frame);

// The unfiltered picture the editor refilters: read at a reduced JPEG scale
// where the wanted size allows, scaled down to fit `wanted` (proportions
// kept), with the monitor gamma applied.
struct EditorPicture {
  imaging::FailureKind failure = imaging::FailureKind::None;
  std::string message;
  imaging::Image reference;
  queue::ImageSize imageSize;  // the image's own size
  [[nodiscard]] bool ok() const { return failure == imaging::FailureKind::None; }
};
[[nodiscard]] EditorPicture loadEditorPicture(imaging::ImageCodec& codec, const std::string& imagePath,
                                              queue::ImageSize wanted, double monitorGamma);

// The filter for a picture of `shown` size made from an image of `image`
// size: the blemish spots (image pixels) scaled to the picture; everything
// else as it is.
[[nodiscard]] enhance::FilterParams displayFilterParams(const enhance::FilterParams& params, queue::ImageSize image,
                                                        queue::ImageSize shown);

// The image pixel under pixel (x, y) of the picture the editor shows (the
// reference turned by the filter's rotation, mirrored when it mirrors, not
// cropped): the mirror and the turn undone about the pictures' centres, then
// scaled from the reference's size to the image's, held to the image.
[[nodiscard]] PixelPosition imagePixelOfShown(int32_t x, int32_t y, const enhance::FilterParams& params,
                                              queue::ImageSize shown, queue::ImageSize reference,
                                              queue::ImageSize image);

}  // namespace lumora::viewer
