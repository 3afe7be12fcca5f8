/*
 * Supplies the fixed text callers show once after a codec library fault.
 */
#include "imaging/image_codec.h"

namespace lumora::imaging {

std::string_view libraryFaultMessage() {
  return "An exception error occured in the imagelib dll. We recommend to exit the application and to restart it "
         "by clicking its icon!";
}

}  // namespace lumora::imaging
