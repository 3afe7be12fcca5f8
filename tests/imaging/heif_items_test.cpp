// The sizes a HEIF file declares for its tiled pictures are checked before
// the decoder allocates them.

#include "imaging/heif_items.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "imaging/codec_backend.h"

namespace lumora::imaging {
namespace {

namespace fs = std::filesystem;

// Writes the low `bytes` bytes of value, most significant first, and drops any higher bytes. So
// bigEndian(4032, 2) gives 0x0F 0xC0, and a width above 65535 put in a 2-byte field loses its top
// bits.
std::string bigEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  return out;
}

// Prefixes a 4-byte size that counts itself and the four type characters, so an empty payload
// gives size 8. The type must be exactly four characters for that count to hold.
std::string box(const std::string& type, const std::string& payload) {
  return bigEndian(8 + payload.size(), 4) + type + payload;
}

// Puts the one-byte version and three-byte flags in front of the payload, so the box comes out 4
// bytes larger than box() alone would make it.
std::string fullBox(const std::string& type, int version, uint32_t flags, const std::string& payload) {
  return box(type, bigEndian(static_cast<uint64_t>(version), 1) + bigEndian(flags, 3) + payload);
}

// outputWidth/Height go into the grid layout and sizeBoxWidth/Height into the grid's ispe.
// wideFields switches the layout to 32-bit fields, and gridInFileNotIdat moves the layout from
// idat into an mdat box after meta.
struct GridFile {
  uint32_t outputWidth = 4032;
  uint32_t outputHeight = 3024;
  bool wideFields = false;
  uint32_t sizeBoxWidth = 4032;
  uint32_t sizeBoxHeight = 3024;
  bool gridInFileNotIdat = false;
};

// A phone photo's layout: a grid item (1) of two tiles (2, 3), its layout in
// the idat box (or in the file after the meta box), one size box for the
// grid and one for the tiles.
std::string gridFile(const GridFile& shape) {
  // Version 0, flags 1 only for 32-bit fields, then rows minus one 0 and columns minus one 1 (one
  // row of two tiles), then the output size. The layout is 12 bytes with wide fields and 8
  // without.
  const std::string layout = shape.wideFields ? bigEndian(0, 1) + bigEndian(1, 1) + bigEndian(0, 1) + bigEndian(1, 1) +
                                                    bigEndian(shape.outputWidth, 4) + bigEndian(shape.outputHeight, 4)
                                              : bigEndian(0, 1) + bigEndian(0, 1) + bigEndian(0, 1) + bigEndian(1, 1) +
                                                    bigEndian(shape.outputWidth, 2) + bigEndian(shape.outputHeight, 2);
  std::string infos;
  // Each infe holds the item ID, protection index 0, the item type and an empty null-terminated
  // name.
  infos += fullBox("infe", 2, 0, bigEndian(1, 2) + bigEndian(0, 2) + "grid" + std::string(1, '\0'));
  infos += fullBox("infe", 2, 0, bigEndian(2, 2) + bigEndian(0, 2) + "hvc1" + std::string(1, '\0'));
  infos += fullBox("infe", 2, 0, bigEndian(3, 2) + bigEndian(0, 2) + "hvc1" + std::string(1, '\0'));
  const std::string iinf = fullBox("iinf", 0, 0, bigEndian(3, 2) + infos);

  const std::string ispeGrid =
      fullBox("ispe", 0, 0, bigEndian(shape.sizeBoxWidth, 4) + bigEndian(shape.sizeBoxHeight, 4));
  // Both tiles share this size, and two of them side by side make the default 4032 x 3024 grid.
  const std::string ispeTile = fullBox("ispe", 0, 0, bigEndian(2016, 4) + bigEndian(3024, 4));
  const std::string ipco = box("ipco", ispeGrid + ispeTile);
  std::string associations;
  // Each entry is the item ID, one association, then a byte whose high bit marks it essential and
  // whose low bits give a 1-based property index. 0x81 ties the grid to the first ispe and 0x82
  // ties a tile to the second.
  associations += bigEndian(1, 2) + bigEndian(1, 1) + bigEndian(0x81, 1);
  associations += bigEndian(2, 2) + bigEndian(1, 1) + bigEndian(0x82, 1);
  associations += bigEndian(3, 2) + bigEndian(1, 1) + bigEndian(0x82, 1);
  const std::string ipma = fullBox("ipma", 0, 0, bigEndian(3, 4) + associations);
  const std::string iprp = box("iprp", ipco + ipma);
  const std::string idat = shape.gridInFileNotIdat ? std::string() : box("idat", layout);

  // iloc version 1, 4-byte offsets and lengths, no base offset; the offset
  // of the layout in the file is known only once the meta box is built.
  const auto buildMeta = [&](uint64_t layoutOffset) {
    std::string entries;
    // Construction method 1 reads the layout from idat at offset 0, and method 0 reads it from the
    // file at layoutOffset. Either way there is a single extent of the layout's length.
    entries += bigEndian(1, 2) + bigEndian(shape.gridInFileNotIdat ? 0 : 1, 2) + bigEndian(0, 2) + bigEndian(1, 2) +
               bigEndian(shape.gridInFileNotIdat ? layoutOffset : 0, 4) + bigEndian(layout.size(), 4);
    // Tiles get zero-length extents; only declared sizes are under test, so no coded data is
    // needed.
    for (int tile = 2; tile <= 3; ++tile) {
      entries += bigEndian(static_cast<uint64_t>(tile), 2) + bigEndian(0, 2) + bigEndian(0, 2) + bigEndian(1, 2) +
                 bigEndian(0, 4) + bigEndian(0, 4);
    }
    // 0x44 sets 4-byte offsets and lengths, and 0x00 sets no base offset and no index.
    const std::string iloc = fullBox("iloc", 1, 0, bigEndian(0x44, 1) + bigEndian(0x00, 1) + bigEndian(3, 2) + entries);
    const std::string hdlr = fullBox("hdlr", 0, 0, bigEndian(0, 4) + "pict" + std::string(13, '\0'));
    const std::string pitm = fullBox("pitm", 0, 0, bigEndian(1, 2));
    return fullBox("meta", 0, 0, hdlr + pitm + iinf + iloc + idat + iprp);
  };
  const std::string ftyp = box("ftyp", "heic" + bigEndian(0, 4) + "mif1heic");
  // The offset field is always 4 bytes, so a meta built with offset 0 has the final size. The
  // layout then starts at 24 (ftyp) + metaSize + 8 (mdat header).
  const size_t metaSize = buildMeta(0).size();
  const std::string meta = buildMeta(ftyp.size() + metaSize + 8);
  return ftyp + meta + (shape.gridInFileNotIdat ? box("mdat", layout) : std::string());
}

TEST(HeifDeclaredSizes, TiledPhotosWithinTheirSizeAreReadAndLargerOnesRefused) {
  struct Case {
    const char* what;
    GridFile shape;
    const char* refusal;  // nullptr: the file goes to the decoder
  };
  // 4000 x 3000 is accepted although smaller than both the tiles and the size box. 40000 x 40000
  // is refused by the size box alone, while the grid inside it is ordinary.
  const Case cases[] = {
      {"a phone photo's grid, as large as its size box", {}, nullptr},
      {"tiles cut back to the size box", {4000, 3000}, nullptr},
      {"32-bit fields", {4032, 3024, true}, nullptr},
      {"layout in the file's data", {4032, 3024, false, 4032, 3024, true}, nullptr},
      {"grid larger than its size box",
       {8192, 6144, false, 64, 64},
       "damaged HEIF file (its tiles make 8192 x 6144 pixels, its size says 64 x 64 pixels)"},
      {"32-bit grid beyond every limit",
       {0x76766331, 0x100, true, 0x76766331, 0x100},
       "image too large or empty (1987470129 x 256 pixels)"},
      {"size box beyond the limits",
       {4032, 3024, false, 40000, 40000},
       "image too large or empty (40000 x 40000 pixels)"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> refusal = heif::declaredSizeRefusal(gridFile(c.shape));
    if (c.refusal == nullptr) {
      EXPECT_EQ(refusal, std::nullopt) << c.what;
    } else {
      // value_or turns an accepted file into the text "(read)", so the mismatch is reported rather
      // than throwing.
      EXPECT_EQ(refusal.value_or("(read)"), c.refusal) << c.what;
    }
  }
}

TEST(HeifDeclaredSizes, FilesWithoutItemsOrCutShortAreLeftToTheDecoder) {
  const std::string whole = gridFile({});
  // 40 bytes keep the 24-byte ftyp and only 16 bytes of meta, so no item is found and nothing is
  // refused.
  EXPECT_EQ(heif::declaredSizeRefusal(""), std::nullopt);
  EXPECT_EQ(heif::declaredSizeRefusal(whole.substr(0, 40)), std::nullopt);
  // Every seventh cut is tried and its result ignored; each call only has to return.
  for (size_t cut = 0; cut < whole.size(); cut += 7) (void)heif::declaredSizeRefusal(whole.substr(0, cut));
}

// Found by fuzzing: a grid declared 64 x 64 whose layout asked for 16384 x
// 12288 pixels made the decoder allocate several gigabytes.
TEST(HeifDeclaredSizes, AFuzzedGridLargerThanItsSizeIsRefusedBeforeDecoding) {
  // Goes through the whole codec, showing the refusal comes from the reading path itself.
  CodecBackend codec;
  const fs::path file = fs::path(LUMORA_TEST_SOURCE_DIR) / "imaging" / "regressions" / "heic-grid-oversized.heic";
  const ReadResult read = codec.readImage(file);
  EXPECT_EQ(read.failure, FailureKind::Unreadable);
  EXPECT_NE(read.message.find("damaged HEIF file (its tiles make"), std::string::npos) << read.message;
  // The reduced read by 32 is refused the same way.
  EXPECT_EQ(codec.readScaled(file, 32).failure, FailureKind::Unreadable);
}

}  // namespace
}  // namespace lumora::imaging
