#pragma once

// The pictures of a contact sheet's cells (print/contact_sheet.h).
//
// A photo's thumbnail comes from the thumbnail cache when the cache holds a
// valid one at least as large as the cell draws it at the printer's
// resolution: nothing is decoded then. Otherwise the photo is read as the
// print job reads it, reduced (its filter, or the global one, applied; a
// JPEG decoded at the smallest scale that still covers the cell; a raw or
// HEIF file's preview where it is large enough), and brought down to the
// size drawn. Pictures take the print colours: to the printer's profile
// when there is one, else from the photo's own profile to sRGB; a cached
// thumbnail counts as sRGB.
//
// The cache is only read: a sheet never changes what the grid shows.

#include "enhance/filter_file.h"
#include "files/thumbnail_cache.h"
#include "imaging/image_codec.h"
#include "print/colour_management.h"
#include "print/contact_sheet.h"

namespace lumora::files {

// `cache`, `codec` and `printerColour` (null: no printer profile) must
// outlive the source; it is used on one thread. Cells are measured at dpiX
// x dpiY.
[[nodiscard]] print::ContactSheetSource contactSheetSource(const ThumbnailCache& cache, imaging::ImageCodec& codec,
                                                           enhance::GlobalFilter global,
                                                           const print::ColourConverter* printerColour, int32_t dpiX,
                                                           int32_t dpiY);

}  // namespace lumora::files
