// SPDX-License-Identifier: MIT
// Simplify Shapes against a flood fill of its own here: no patch below the size afterwards, kept
// patches untouched, the count it promises, the tie rules on pictures built for them, and the
// same result every time.
#include "ShapeSimplify.h"
#include "Cores.h"
#include "KernelRun.h"
#include "ValueKeyTable.h"

#include <algorithm>
#include <random>

namespace {

// Patches by flood fill, 4-connected: each pixel's patch number and each patch's size.
struct Flooded {
    // Patch number of pixel (x, y). Patches are numbered in the order the row-major scan first
    // meets them. The value is -1 only until the fill reaches that pixel.
    std::vector<std::vector<int>> patchOf;
    // Pixel count of each patch, indexed by patch number, so sizes.size() is the number of
    // patches.
    std::vector<std::uint64_t> sizes;
};

// Scans row by row. Each pixel not yet claimed starts a new patch, which is grown depth-first with
// an explicit stack. The width is taken from row 0, so rows must be equally long, and an empty
// picture gives no patches. For example, "ab","ba" gives four patches of one pixel each, because
// diagonal pixels do not join.
Flooded FloodFill(const Rows& picture) {
    const int height = int(picture.size());
    const int width = height > 0 ? int(picture[0].size()) : 0;
    Flooded flooded{std::vector<std::vector<int>>(height, std::vector<int>(width, -1)), {}};
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Already claimed by an earlier patch, so it must not start another one.
            if (flooded.patchOf[y][x] >= 0)
                continue;
            const int patch = int(flooded.sizes.size());
            flooded.sizes.push_back(0);
            stack.push_back({x, y});
            flooded.patchOf[y][x] = patch;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                ++flooded.sizes[patch];
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx;
                    const int ny = py + dy;
                    // Colours must be exactly equal to join, compared as whole TAlphaColor values.
                    // Every pixel popped has the patch's colour, so comparing against the popped
                    // pixel compares against the patch.
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height &&
                        flooded.patchOf[ny][nx] < 0 && picture[ny][nx] == picture[py][px]) {
                        flooded.patchOf[ny][nx] = patch;
                        stack.push_back({nx, ny});
                    }
                }
            }
        }
    return flooded;
}

struct Simplified {
    Rows picture;
    std::uint64_t patchesBefore = 0;
    std::uint64_t promised = 0;
};

// Fills and maps a bitmap and an empty copy of the same size. Builds a merger on the mapped pixels
// and asks it for both counts before Merge writes into them. Merge writes the result into the
// bitmap and the copy alike. Pixels are read back only after unmapping, and the copy must match
// the bitmap.
Simplified Simplify(const Rows& picture, std::uint64_t minimum) {
    TBitmap bitmap;
    FillBitmap(bitmap, picture);
    TBitmap copy;
    copy.SetSize(bitmap.Width(), bitmap.Height());
    Simplified result;
    TBitmapData map;
    TBitmapData copyMap;
    EXPECT_TRUE(bitmap.Map(TMapAccess::Write, map));
    EXPECT_TRUE(copy.Map(TMapAccess::Write, copyMap));
    const ShapeMerger merger(map);
    result.patchesBefore = merger.Patches();
    result.promised = merger.PatchesAfter(minimum);
    merger.Merge(minimum, map, &copyMap);
    copy.Unmap(copyMap);
    bitmap.Unmap(map);
    result.picture = PixelsOf(bitmap);
    EXPECT_EQ(PixelsOf(copy), result.picture) << "the copy takes the same pixels";
    return result;
}

// Where x > 0 and y > 0, a roll below patchiness/2 copies the left pixel, a roll below patchiness
// copies the one above, and any other roll draws a fresh grey. With patchiness 30 that is 15%, 15%
// and 70%. The first row and first column can only copy the one neighbour they have. The fresh
// value is (random() % colours) * 40, so 6 colours give 0, 40, …, 200. A fresh draw may repeat a
// neighbour's grey and so join its patch.
Rows RandomPicture(int width, int height, int colours, int patchiness, std::mt19937& random) {
    Rows picture(height, std::vector<TAlphaColor>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int roll = int(random() % 100);
            if (x > 0 && roll < patchiness / 2)
                picture[y][x] = picture[y][x - 1];
            else if (y > 0 && roll < patchiness)
                picture[y][x] = picture[y - 1][x];
            else
                picture[y][x] = OpaqueGrey(std::uint8_t(random() % colours * 40));
        }
    return picture;
}

// Each character's code becomes a grey level. Equal letters form one tone, and a lower character
// code gives a lower grey value: 'X' (88) is below 'a' (97), and 'a' is below 'b'.
Rows PictureOf(const std::vector<std::string>& rows) {
    Rows picture;
    for (const std::string& row : rows) {
        picture.emplace_back();
        for (char symbol : row)
            picture.back().push_back(OpaqueGrey(std::uint8_t(symbol)));
    }
    return picture;
}

// The checks every result must pass.
void ExpectSimplified(const Rows& before, const Simplified& after, std::uint64_t minimum) {
    // Both pictures are flood filled here, so the merger's counts are checked against an
    // independent count.
    const Flooded original = FloodFill(before);
    const Flooded result = FloodFill(after.picture);
    EXPECT_EQ(after.patchesBefore, original.sizes.size());
    EXPECT_EQ(after.promised, result.sizes.size()) << "as many patches as promised";
    // Assumes a non-empty picture, because row 0 is read.
    const std::uint64_t total = before.size() * before[0].size();
    if (total < minimum) {
        // For example, a 1x1 picture asked for at least 5000 must come out as one patch.
        EXPECT_EQ(result.sizes.size(), 1u) << "one tone for a picture below the size";
        return;
    }
    // ASSERT stops at the first undersized patch instead of reporting every one.
    for (std::uint64_t size : result.sizes)
        ASSERT_GE(size, minimum) << "no patch below the size afterwards";
    for (std::size_t y = 0; y < before.size(); ++y)
        for (std::size_t x = 0; x < before[y].size(); ++x)
            if (original.sizes[original.patchOf[y][x]] >= minimum) {
                ASSERT_EQ(after.picture[y][x], before[y][x])
                    << "a kept patch's pixel changed at " << x << "," << y;
            }
}

// The merging as the rules say it, pixel by pixel and slowly: each time the smallest region
// (ties: the lower number) below the size counts its borders pixel by pixel and joins the
// neighbour it shares the longest border with, with that neighbour's other neighbours of its
// colour. A picture below the size takes its largest patch's colour.
Rows MergedPixelByPixel(const Rows& picture, std::uint64_t minimum) {
    // Regions start as the flood-fill patches and keep their numbers. A region that joins another
    // is marked dead, and its pixels are relabelled to the survivor.
    Flooded regions = FloodFill(picture);
    const int height = int(picture.size());
    const int width = int(picture[0].size());
    // Every pixel of a patch has the same colour, so the last write for a region gives its colour.
    std::vector<TAlphaColor> colours(regions.sizes.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            colours[regions.patchOf[y][x]] = picture[y][x];
    std::vector<bool> alive(regions.sizes.size(), true);
    // True when region a beats region b: a larger size first, then lower luminance, then the lower
    // colour value, then the lower number.
    const auto preferred = [&](int a, int b) {
        if (regions.sizes[a] != regions.sizes[b])
            return regions.sizes[a] > regions.sizes[b];
        if (LuminanceOf(colours[a]) != LuminanceOf(colours[b]))
            return LuminanceOf(colours[a]) < LuminanceOf(colours[b]);
        if (colours[a] != colours[b])
            return colours[a] < colours[b];
        return a < b;
    };
    // Example "aab","aac" asked for 100: 6 < 100, and region 0 ('a', 4 pixels) beats both
    // one-pixel regions on size, so every pixel becomes 'a'.
    if (std::uint64_t(width) * std::uint64_t(height) < minimum) {
        int largest = 0;
        for (int r = 1; r < int(alive.size()); ++r)
            largest = preferred(r, largest) ? r : largest;
        return Rows(height, std::vector<TAlphaColor>(width, colours[largest]));
    }
    for (;;) {
        int smallest = -1;
        // The strict < keeps the lowest-numbered region among equal smallest sizes. Dead regions
        // are skipped even though their sizes are never reset.
        for (int r = 0; r < int(alive.size()); ++r)
            if (alive[r] && regions.sizes[r] < minimum &&
                (smallest < 0 || regions.sizes[r] < regions.sizes[smallest]))
                smallest = r;
        if (smallest < 0)
            break;
        // Counts pixel edges. Each pixel of the smallest region adds one for every 4-neighbour in
        // another region, so a neighbour pixel touching two of its pixels counts twice. Dead
        // regions own no pixels and stay at 0.
        std::vector<std::uint64_t> border(alive.size(), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (regions.patchOf[y][x] != smallest)
                    continue;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < width && ny < height &&
                        regions.patchOf[ny][nx] != smallest)
                        ++border[regions.patchOf[ny][nx]];
                }
            }
        // Picks the longest border. Equal borders fall to preferred, so size, then luminance, then
        // colour, then number decide.
        int best = -1;
        for (int r = 0; r < int(alive.size()); ++r)
            if (border[r] > 0 && (best < 0 || border[r] > border[best] ||
                                  (border[r] == border[best] && preferred(r, best))))
                best = r;
        if (best < 0)
            break; // the whole picture is one region
        // The smallest region, plus every other region touching it in the chosen neighbour's
        // colour, joins that neighbour. For "aaXaa","aaXaa","bbbbb" at 3, X (region 1) borders
        // region 0 and region 2 by 2 edges each and b by 1. Region 0 wins on the lower number, and
        // region 2 joins too, giving 4+2+4 = 10.
        std::vector<bool> joins(alive.size(), false);
        joins[smallest] = true;
        for (int r = 0; r < int(alive.size()); ++r)
            joins[r] = joins[r] || (border[r] > 0 && r != best && colours[r] == colours[best]);
        for (int r = 0; r < int(alive.size()); ++r)
            if (joins[r]) {
                alive[r] = false;
                regions.sizes[best] += regions.sizes[r];
            }
        for (auto& row : regions.patchOf)
            for (int& region : row)
                region = joins[region] ? best : region;
    }
    // Each pixel takes the colour of the region it ended in.
    Rows merged = picture;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            merged[y][x] = colours[regions.patchOf[y][x]];
    return merged;
}

// The fast merge on one and on three threads must equal the reference for every picture and size.
// At 120, the 7x5 pictures (35 pixels) take the one-tone branch.
TEST(ShapeSimplify, MergesAsThePixelByPixelMergeDoes) {
    std::mt19937 random(20261212);
    for (const auto& [width, height] : {std::pair{7, 5}, {31, 17}, {48, 40}}) {
        for (const auto& [colours, patchiness] : {std::pair{2, 30}, {3, 70}, {6, 50}}) {
            const Rows picture = RandomPicture(width, height, colours, patchiness, random);
            for (std::uint64_t minimum : {2, 3, 6, 20, 120}) {
                SCOPED_TRACE(testing::Message()
                             << width << "x" << height << ", " << colours << " colours, "
                             << patchiness << " patchiness, at least " << minimum);
                const Rows expected = MergedPixelByPixel(picture, minimum);
                for (int threads : {1, 3}) {
                    Rows merged;
                    // Only the picture is compared here. The counts are checked in the other
                    // tests.
                    WithThreads(threads, [&] { merged = Simplify(picture, minimum).picture; });
                    EXPECT_EQ(merged, expected) << threads << " threads";
                }
            }
        }
    }
}

TEST(ShapeSimplify, NoPatchBelowTheSizeAndKeptPatchesUntouchedOnRandomPictures) {
    std::mt19937 random(20261210);
    // Includes single pixels, single rows and columns, and sizes up to 5000, far above every
    // picture, so the one-tone branch is hit too.
    for (const auto& [width, height] :
         {std::pair{1, 1}, {1, 9}, {9, 1}, {7, 5}, {31, 17}, {64, 48}, {100, 3}}) {
        // Patchiness 0 draws every pixel afresh, giving many small patches.
        for (const auto& [colours, patchiness] : {std::pair{2, 30}, {3, 70}, {6, 50}, {5, 0}}) {
            const Rows picture = RandomPicture(width, height, colours, patchiness, random);
            for (std::uint64_t minimum : {1, 2, 5, 20, 200, 5000}) {
                SCOPED_TRACE(testing::Message()
                             << width << "x" << height << ", " << colours << " colours, "
                             << patchiness << " patchiness, at least " << minimum);
                const Simplified once = Simplify(picture, minimum);
                ExpectSimplified(picture, once, minimum);
                // A second fresh run on the same picture must give the same pixels.
                EXPECT_EQ(Simplify(picture, minimum).picture, once.picture) << "deterministic";
            }
        }
    }
}

// The merger keeps its merges for the next size asked: one merger asked sizes in any order
// counts and merges as a fresh one does for each.
TEST(ShapeSimplify, OneMergerAskedSizesInAnyOrderAsFreshOnes) {
    std::mt19937 random(20261211);
    for (const auto& [width, height] : {std::pair{9, 7}, {31, 17}, {64, 48}}) {
        const Rows picture = RandomPicture(width, height, 4, 60, random);
        std::vector<std::uint64_t> minimums;
        // Every size from 0 to one past the pixel count, so sizes that merge nothing, sizes that
        // merge everything, and all in between are asked.
        for (std::uint64_t minimum = 0; minimum <= std::uint64_t(width * height) + 1; ++minimum)
            minimums.push_back(minimum);
        // Shuffled with the seeded generator, so the merger meets both growing and shrinking sizes
        // in a fixed order.
        std::shuffle(minimums.begin(), minimums.end(), random);
        TBitmap bitmap;
        FillBitmap(bitmap, picture);
        TBitmapData map;
        // The merger is built once on a read-only mapping of the picture. That mapping stays open
        // until after the loop.
        ASSERT_TRUE(bitmap.Map(TMapAccess::Read, map));
        const ShapeMerger kept(map);
        for (std::uint64_t minimum : minimums) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << ", at least " << minimum);
            TBitmap merged;
            // Each size writes into a fresh copy of the original picture, not into the last
            // result.
            FillBitmap(merged, picture);
            TBitmapData mergedMap;
            ASSERT_TRUE(merged.Map(TMapAccess::Write, mergedMap));
            const std::uint64_t promised = kept.PatchesAfter(minimum);
            // Called without the copy argument, unlike Simplify.
            kept.Merge(minimum, mergedMap);
            merged.Unmap(mergedMap);
            const Simplified fresh = Simplify(picture, minimum);
            EXPECT_EQ(promised, fresh.promised);
            EXPECT_EQ(PixelsOf(merged), fresh.picture);
        }
        bitmap.Unmap(map);
    }
}

TEST(ShapeSimplify, TheRulesOnPicturesBuiltForThem) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        std::uint64_t minimum;
        std::vector<std::string> after;
    };
    // Letters are tones, as PictureOf makes them. Checkerboard trace: the patches are a=0, b=1,
    // b=2, a=3. Region 0 borders 1 and 2 once each, and every tie falls to region 1, with region 2
    // joining as the same colour (size 3). Region 3 then borders that region by 2 edges and joins,
    // so everything becomes 'b'.
    const Case cases[] = {
        {"the longest border wins", {"aaaa", "aXbb", "aXbb"}, 3, {"aaaa", "aabb", "aabb"}},
        {"equal borders: the larger neighbour",
         {"aaab", "aXbb", "aaab"},
         2,
         {"aaab", "aabb", "aaab"}},
        {"equal borders and sizes: the darker tone", {"aaXbb", "aaXbb"}, 3, {"aaabb", "aaabb"}},
        {"smallest first, then grown patches go on",
         {"aaaaaa", "aYZZba", "aaaaaa"},
         3,
         {"aaaaaa", "aaaaaa", "aaaaaa"}},
        {"a patch on the border only", {"Xaaa", "aaaa"}, 2, {"aaaa", "aaaa"}},
        {"nested rings",
         {"aaaaa", "abbba", "abXba", "abbba", "aaaaa"},
         2,
         {"aaaaa", "abbba", "abbba", "abbba", "aaaaa"}},
        {"a checkerboard, every patch one pixel: ties go to the first neighbour",
         {"ab", "ba"},
         2,
         {"bb", "bb"}},
        {"a merge joins two of its neighbour's colour into one",
         {"aaXaa", "aaXaa", "bbbbb"},
         3,
         {"aaaaa", "aaaaa", "bbbbb"}},
        {"all below the size: the largest patch's tone", {"aab", "aac"}, 100, {"aaa", "aaa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rows before = PictureOf(c.before);
        // Each case must match its expected picture exactly and also pass the general checks.
        const Simplified after = Simplify(before, c.minimum);
        EXPECT_EQ(after.picture, PictureOf(c.after));
        ExpectSimplified(before, after, c.minimum);
    }
}

// A share that falls between whole pixels gives the next whole pixel up (0.15% of 1000 = 1.5 → 2).
// A pixel size is not capped by the picture: 500px of 10 pixels stays 500.
TEST(ShapeSize, SharesAndPixelsOfThePicture) {
    EXPECT_EQ(ShapeSize::Parse("0.1%")->MinimumPixels(24000000), 24000u);
    EXPECT_EQ(ShapeSize::Parse("0.1%")->MinimumPixels(1000), 1u);
    EXPECT_EQ(ShapeSize::Parse("0.15%")->MinimumPixels(1000), 2u) << "1.5 pixels: 2 are not fewer";
    EXPECT_EQ(ShapeSize::Parse("500px")->MinimumPixels(10), 500u);
    EXPECT_EQ(ShapeSize::Parse("100%")->MinimumPixels(7), 7u);
    // Rejected: empty text, a number with no unit, a unit with no number, a negative value, an
    // exponent, a space or stray character, a share above 100%, and a trailing point.
    for (const char* wrong : {"", "5", "px", "-1%", "1e3px", "0.1 %x", "101%", "%", "1.px"})
        EXPECT_FALSE(ShapeSize::Parse(wrong)) << wrong;
}

} // namespace
