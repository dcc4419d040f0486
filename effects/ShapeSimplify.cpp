// SPDX-License-Identifier: MIT
#include "ShapeSimplify.h"

#include "Cores.h"
#include "PatchRuns.h"
#include "ValueKeyTable.h"

#include <QRegularExpression>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <functional>
#include <mutex>
#include <queue>
#include <utility>

namespace {

// A place for a neighbour not found yet, and both places of a patch with more neighbours.
constexpr std::uint32_t NoNeighbour = ~std::uint32_t{0};
constexpr std::uint32_t ManyNeighbours = NoNeighbour - 1;

} // namespace

std::optional<ShapeSize> ShapeSize::Parse(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^([0-9]+(?:\\.[0-9]+)?)(%|px)$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = match.captured(1).toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const bool percent = match.captured(2) == QStringLiteral("%");
    if (percent && value > 100)
        return std::nullopt;
    return ShapeSize{percent ? Unit::Percent : Unit::Pixels, value};
}

std::uint64_t ShapeSize::MinimumPixels(std::uint64_t total) const {
    if (unit == Unit::Pixels)
        return std::uint64_t(std::ceil(value));
    // The tolerance keeps a share that is a whole number of pixels from rounding up past it.
    return std::uint64_t(std::max(0.0, std::ceil(value * double(total) / 100.0 - 1e-6)));
}

// The picture's patches, and for the borders each run's neighbours in the rows above and below
// and each patch's runs.
struct ShapeMerger::Runs : PatchRuns {
    // The first run of the row above and of the row below that shares a column with each run,
    // counted from the start of that row (a row has at most TBitmap::MaxSide runs).
    PictureVector<std::uint16_t> firstAbove;
    PictureVector<std::uint16_t> firstBelow;
    // Each patch's runs down the picture, patch after patch: those of patch p from
    // patchRunStart[p] to patchRunStart[p + 1]; and the row of its first.
    PictureVector<std::uint32_t> patchRunStart;
    PictureVector<std::uint32_t> runsByPatch;
    PictureVector<std::uint16_t> firstRow; // a side has TBitmap::MaxSide pixels at most
    // Each patch's borders where it meets at most two patches, as most do: those are its
    // borders without a walk over its runs.
    struct FewBorders {
        std::uint32_t neighbour[2] = {NoNeighbour, NoNeighbour};
        std::uint32_t length[2] = {0, 0};
        bool Many() const { return neighbour[0] == ManyNeighbours; }
        void Meet(std::uint32_t other, std::uint32_t pairs);
        void Meet(const FewBorders& more);
    };
    PictureVector<FewBorders> fewBorders;

    std::uint64_t Pixels() const { return std::uint64_t(width) * std::uint64_t(height); }
    void FindNeighbours();
    template <typename Meet> void WalkRowPair(int y, Meet meet);
    void ListPatchRuns();
    std::uint32_t FirstRun(std::uint32_t patch) const { return runsByPatch[patchRunStart[patch]]; }
    // Calls visit(neighbour, length) for each place where `patch` meets another patch: beside
    // each of its runs, and the columns each run shares with a run of another patch above or
    // below it.
    template <typename Visit> void ForEachBorder(std::uint32_t patch, Visit visit) const;
    template <typename Visit>
    void VisitRunBorders(std::uint32_t patch, std::uint32_t run, int row, Visit visit) const;
    // The walk's loads for a run of row `row`, ahead of it, in the two steps it takes: the run,
    // then the runs of the rows above and below that it meets first, as the first step fetched
    // them.
    void FetchRun(std::uint32_t run) const;
    void FetchRunsBeside(std::uint32_t run, int row) const;
};

void ShapeMerger::Runs::FetchRun(std::uint32_t run) const {
    __builtin_prefetch(&ends[run == 0 ? 0 : run - 1]);
    __builtin_prefetch(&patches[run == 0 ? 0 : run - 1]);
    __builtin_prefetch(&firstAbove[run]);
    __builtin_prefetch(&firstBelow[run]);
}

void ShapeMerger::Runs::FetchRunsBeside(std::uint32_t run, int row) const {
    if (row > 0) {
        const std::uint32_t o = rowStart[std::size_t(row) - 1] + firstAbove[run];
        __builtin_prefetch(&ends[o == 0 ? 0 : o - 1]);
        __builtin_prefetch(&patches[o]);
    }
    if (row + 1 < height) {
        const std::uint32_t o = rowStart[std::size_t(row) + 1] + firstBelow[run];
        __builtin_prefetch(&ends[o - 1]);
        __builtin_prefetch(&patches[o]);
    }
}

template <typename Visit>
void ShapeMerger::Runs::ForEachBorder(std::uint32_t patch, Visit visit) const {
    // The runs are far apart in the lists: a few at a time, the loads of each step are started
    // for all of them before any is waited on.
    constexpr std::uint32_t Together = 16;
    const std::uint32_t last = patchRunStart[patch + 1];
    int row = firstRow[patch];
    int rows[Together];
    for (std::uint32_t first = patchRunStart[patch]; first < last; first += Together) {
        const std::uint32_t count = std::min(last - first, Together);
        const std::uint32_t* runs = runsByPatch.data() + first;
        // Its runs go down the picture: the row only grows.
        for (std::uint32_t k = 0; k < count; ++k) {
            FetchRun(runs[k]);
            while (runs[k] >= rowStart[std::size_t(row) + 1])
                ++row;
            rows[k] = row;
        }
        for (std::uint32_t k = 0; k < count; ++k)
            FetchRunsBeside(runs[k], rows[k]);
        for (std::uint32_t k = 0; k < count; ++k)
            VisitRunBorders(patch, runs[k], rows[k], visit);
    }
}

template <typename Visit>
void ShapeMerger::Runs::VisitRunBorders(std::uint32_t patch, std::uint32_t run, int row,
                                        Visit visit) const {
    const std::int32_t start = StartOf(run, row);
    const std::int32_t end = ends[run];
    if (start > 0)
        visit(patches[run - 1], 1u);
    if (end < width)
        visit(patches[run + 1], 1u);
    for (const int other : {row - 1, row + 1}) {
        if (other < 0 || other >= height)
            continue;
        const std::uint32_t rowEnd = rowStart[std::size_t(other) + 1];
        const std::uint32_t firstShared =
            rowStart[std::size_t(other)] + (other < row ? firstAbove[run] : firstBelow[run]);
        for (std::uint32_t o = firstShared; o < rowEnd; ++o) {
            const std::int32_t otherStart = StartOf(o, other);
            if (otherStart >= end)
                break;
            if (patches[o] != patch)
                visit(patches[o], std::uint32_t(std::min<std::int32_t>(end, ends[o]) -
                                                std::max(start, otherStart)));
        }
    }
}

namespace {

// Which of two candidates a merge prefers: the larger, then the darker, then the lower colour
// value, then the first.
bool Preferred(std::uint64_t sizeA, TAlphaColor colourA, std::uint32_t a, std::uint64_t sizeB,
               TAlphaColor colourB, std::uint32_t b) {
    if (sizeA != sizeB)
        return sizeA > sizeB;
    const int lightA = LuminanceOf(colourA);
    const int lightB = LuminanceOf(colourB);
    if (lightA != lightB)
        return lightA < lightB;
    if (colourA != colourB)
        return colourA < colourB;
    return a < b;
}

// A region's place in the order of merging, smallest first, ties by number: its size above
// its number.
using QueueKey = std::uint64_t;
QueueKey KeyOf(std::uint64_t size, std::uint32_t region) {
    return size << 32 | region;
}
std::uint32_t SizeInKey(QueueKey key) {
    return std::uint32_t(key >> 32);
}
std::uint32_t RegionInKey(QueueKey key) {
    return std::uint32_t(key);
}

// The patches' keys in the order of merging while none has grown: by size, ties by number.
// Counted into place by size below 2^16, where nearly all are; the larger sorted after them.
PictureVector<QueueKey> PatchKeysBySize(const PictureVector<std::uint64_t>& sizes) {
    constexpr std::uint64_t Counted = 1u << 16;
    std::vector<std::uint32_t> start(Counted + 1, 0);
    for (const std::uint64_t size : sizes)
        ++start[std::min(size, Counted)];
    std::uint32_t before = 0;
    for (std::uint32_t& place : start)
        before += std::exchange(place, before);
    PictureVector<QueueKey> keys(sizes.size());
    for (std::uint32_t p = 0; p < sizes.size(); ++p)
        keys[start[std::min(sizes[p], Counted)]++] = KeyOf(sizes[p], p);
    std::sort(keys.begin() + start[Counted - 1], keys.end());
    return keys;
}

} // namespace

// The merging, made as far as asked and kept. Regions merge smallest first and a merged region
// only grows, so the regions taken go on in order of size, and those taken for a size are the
// first of those taken for any larger one.
//
// A region's borders are a ring of blocks: each patch's own, found from its runs, and the
// borders summed when a region was merged, kept where the region it joined is to be merged too.
// Two rings become one in O(1). A neighbour in a block is any patch of the region it is now
// part of.
class ShapeMerger::Merging {
public:
    explicit Merging(const Runs& runs);

    // Makes every merge of a region smaller than `minimumPixels`.
    void MergeBelow(std::uint64_t minimumPixels);
    // How many patches joined others when merging to `minimumPixels` (merged as far already).
    std::uint64_t JoinsBelow(std::uint64_t minimumPixels) const;
    // Each patch's colour after merging to `minimumPixels` (merged as far already).
    std::vector<TAlphaColor> ColoursAfter(std::uint64_t minimumPixels) const;

    std::mutex lock;

private:
    // A region's border with a neighbour: how many pairs of edge-neighbouring pixels they share.
    struct Border {
        std::uint32_t patch;
        std::uint32_t length;
    };
    // Blocks numbered past the patches: their borders in `summed_`.
    struct SummedBlock {
        std::size_t begin;
        std::size_t count;
        std::uint32_t next;
    };
    // A region that joined another.
    struct Joined {
        std::uint32_t region;
        std::uint32_t into;
    };
    // How many regions had joined others once those of `size` had merged.
    struct Step {
        std::uint32_t size;
        std::size_t joins;
    };
    struct RegionBorder {
        std::uint32_t region;
        std::uint64_t length;
    };

    std::uint32_t RegionOf(std::uint32_t patch) { return RootOf(parent_, patch); }
    std::uint32_t& NextBlock(std::uint32_t block);
    std::optional<QueueKey> TakeSmallest(std::uint64_t below);
    void FetchAhead() const;
    void MergeRegion(std::uint32_t region, std::uint32_t size);
    void GatherBorders(std::uint32_t region);
    void AddBorder(std::uint32_t region, std::uint32_t patch, std::uint64_t length);
    std::uint32_t BestNeighbour() const;
    std::uint32_t SumBorders(std::uint32_t best);
    void Join(std::uint32_t region, std::uint32_t ring, std::uint32_t into, std::uint32_t size);

    const Runs& runs_;
    const std::uint32_t patches_;
    PictureVector<std::uint32_t> parent_; // the region a patch went into, to its root
    PictureVector<std::uint32_t> sizes_;  // of the regions, at their roots: fewer than 2^32 pixels
    // The rings: the block after each patch's own, and the summed blocks; a region's ring holds
    // its root's own block.
    PictureVector<std::uint32_t> nextBlock_;
    PictureVector<SummedBlock> summedBlocks_;
    PictureVector<Border> summed_;
    // The regions to merge in order: the patches as found, then those grown by merging, a key
    // for each at the size it had when queued.
    PictureVector<QueueKey> patchKeys_;
    std::size_t nextPatch_ = 0;
    std::priority_queue<QueueKey, std::vector<QueueKey>, std::greater<>> grown_;
    std::uint64_t mergedBelow_ = 0;
    PictureVector<Joined> joins_; // in the order made
    PictureVector<Step> steps_;   // by size
    // The borders of the region being merged, summed per neighbour region.
    std::vector<RegionBorder> gathered_;
};

ShapeMerger::Merging::Merging(const Runs& runs)
    : runs_(runs), patches_(std::uint32_t(runs.sizes.size())), parent_(patches_),
      sizes_(runs.sizes.begin(), runs.sizes.end()), nextBlock_(patches_),
      patchKeys_(PatchKeysBySize(runs.sizes)) {
    for (std::uint32_t p = 0; p < patches_; ++p) {
        parent_[p] = p;
        nextBlock_[p] = p;
    }
    // At most every patch but one joins another.
    joins_.reserve(patches_);
}

std::uint32_t& ShapeMerger::Merging::NextBlock(std::uint32_t block) {
    return block < patches_ ? nextBlock_[block] : summedBlocks_[block - patches_].next;
}

void ShapeMerger::Merging::MergeBelow(std::uint64_t minimumPixels) {
    if (minimumPixels <= mergedBelow_)
        return;
    mergedBelow_ = minimumPixels;
    while (const std::optional<QueueKey> key = TakeSmallest(minimumPixels)) {
        const std::uint32_t region = RegionInKey(*key);
        // A key stays behind when its region merges away. A region that has grown since its key
        // was queued is queued again only when that key comes up, at its size then: it only
        // grows, so the key comes up first, and each region has one key waiting however often
        // it grew, for this size or a larger one asked later.
        if (parent_[region] != region)
            continue;
        if (sizes_[region] == SizeInKey(*key))
            MergeRegion(region, SizeInKey(*key));
        else
            grown_.push(KeyOf(sizes_[region], region));
    }
}

std::optional<QueueKey> ShapeMerger::Merging::TakeSmallest(std::uint64_t below) {
    std::optional<QueueKey> key;
    if (nextPatch_ < patchKeys_.size())
        key = patchKeys_[nextPatch_];
    const bool grownFirst = !grown_.empty() && (!key || grown_.top() < *key);
    if (grownFirst)
        key = grown_.top();
    if (!key || SizeInKey(*key) >= below)
        return std::nullopt;
    if (grownFirst) {
        grown_.pop();
    } else {
        ++nextPatch_;
        FetchAhead();
    }
    return key;
}

// The patches taken in order are far apart in the lists: their loads are started a few merges
// ahead, each step further ahead than the one that reads it.
void ShapeMerger::Merging::FetchAhead() const {
    constexpr std::size_t PatchAhead = 32;
    constexpr std::size_t RunListAhead = 24;
    constexpr std::size_t FirstRunAhead = 16;
    constexpr std::size_t RunsBesideAhead = 8;
    const std::size_t count = patchKeys_.size();
    if (nextPatch_ + PatchAhead < count) {
        const std::uint32_t patch = RegionInKey(patchKeys_[nextPatch_ + PatchAhead]);
        __builtin_prefetch(&runs_.fewBorders[patch]);
        __builtin_prefetch(&runs_.patchRunStart[patch]);
        __builtin_prefetch(&runs_.firstRow[patch]);
        __builtin_prefetch(&parent_[patch]);
        __builtin_prefetch(&sizes_[patch]);
        __builtin_prefetch(&nextBlock_[patch]);
    }
    // Only the patches with many neighbours walk their runs.
    if (nextPatch_ + RunListAhead < count) {
        const std::uint32_t patch = RegionInKey(patchKeys_[nextPatch_ + RunListAhead]);
        const Runs::FewBorders& few = runs_.fewBorders[patch];
        if (few.Many()) {
            __builtin_prefetch(&runs_.runsByPatch[runs_.patchRunStart[patch]]);
        } else {
            for (const std::uint32_t neighbour : few.neighbour)
                if (neighbour < patches_)
                    __builtin_prefetch(&parent_[neighbour]);
        }
    }
    if (nextPatch_ + FirstRunAhead < count) {
        const std::uint32_t patch = RegionInKey(patchKeys_[nextPatch_ + FirstRunAhead]);
        if (runs_.fewBorders[patch].Many())
            runs_.FetchRun(runs_.FirstRun(patch));
    }
    if (nextPatch_ + RunsBesideAhead < count) {
        const std::uint32_t patch = RegionInKey(patchKeys_[nextPatch_ + RunsBesideAhead]);
        if (runs_.fewBorders[patch].Many())
            runs_.FetchRunsBeside(runs_.FirstRun(patch), runs_.firstRow[patch]);
    }
}

void ShapeMerger::Merging::MergeRegion(std::uint32_t region, std::uint32_t size) {
    GatherBorders(region);
    if (gathered_.empty())
        return; // the whole picture
    const std::uint32_t best = BestNeighbour();
    // The region's pixels join `best` to every other neighbour of its colour: one patch.
    const TAlphaColor colour = runs_.colours[best];
    for (const RegionBorder& border : gathered_)
        if (border.region != best && runs_.colours[border.region] == colour)
            Join(border.region, border.region, best, size);
    // Where `best` is to be merged too, its borders take the region's as summed here.
    const bool bestMergesOn = sizes_[best] + sizes_[region] < mergedBelow_;
    Join(region, bestMergesOn ? SumBorders(best) : region, best, size);
}

void ShapeMerger::Merging::GatherBorders(std::uint32_t region) {
    gathered_.clear();
    std::uint32_t block = region;
    do {
        if (block >= patches_) {
            const SummedBlock& summed = summedBlocks_[block - patches_];
            for (std::size_t k = summed.begin; k < summed.begin + summed.count; ++k)
                AddBorder(region, summed_[k].patch, summed_[k].length);
        } else if (const Runs::FewBorders& few = runs_.fewBorders[block]; !few.Many()) {
            for (int k = 0; k < 2 && few.neighbour[k] != NoNeighbour; ++k)
                AddBorder(region, few.neighbour[k], few.length[k]);
        } else {
            runs_.ForEachBorder(block, [&](std::uint32_t patch, std::uint32_t length) {
                AddBorder(region, patch, length);
            });
        }
        block = NextBlock(block);
    } while (block != region);
    std::sort(gathered_.begin(), gathered_.end(),
              [](const RegionBorder& a, const RegionBorder& b) { return a.region < b.region; });
    std::size_t kept = 0;
    for (const RegionBorder& border : gathered_)
        if (kept > 0 && gathered_[kept - 1].region == border.region)
            gathered_[kept - 1].length += border.length;
        else
            gathered_[kept++] = border;
    gathered_.resize(kept);
}

void ShapeMerger::Merging::AddBorder(std::uint32_t region, std::uint32_t patch,
                                     std::uint64_t length) {
    const std::uint32_t neighbour = RegionOf(patch);
    if (neighbour == region)
        return;
    // Summed here already where the same neighbour comes again at once, as it mostly does.
    if (!gathered_.empty() && gathered_.back().region == neighbour)
        gathered_.back().length += length;
    else
        gathered_.push_back({neighbour, length});
}

std::uint32_t ShapeMerger::Merging::BestNeighbour() const {
    const RegionBorder* best = &gathered_.front();
    for (const RegionBorder& border : gathered_)
        if (border.length > best->length ||
            (border.length == best->length &&
             Preferred(sizes_[border.region], runs_.colours[border.region], border.region,
                       sizes_[best->region], runs_.colours[best->region], best->region)))
            best = &border;
    return best->region;
}

// The gathered borders as a block of its own, but for those with `best` and the regions joined
// to it.
std::uint32_t ShapeMerger::Merging::SumBorders(std::uint32_t best) {
    const std::size_t begin = summed_.size();
    const TAlphaColor colour = runs_.colours[best];
    constexpr std::uint64_t Longest = ~std::uint32_t{0};
    for (const RegionBorder& border : gathered_) {
        if (runs_.colours[border.region] == colour)
            continue;
        // A border too long for one entry goes in several.
        std::uint64_t length = border.length;
        for (; length > Longest; length -= Longest)
            summed_.push_back({border.region, std::uint32_t(Longest)});
        summed_.push_back({border.region, std::uint32_t(length)});
    }
    const auto block = std::uint32_t(patches_ + summedBlocks_.size());
    summedBlocks_.push_back({begin, summed_.size() - begin, block});
    return block;
}

// Joins `region` to `into` while merging the regions smaller than `size`; the blocks of `ring`
// go on as borders of `into`.
void ShapeMerger::Merging::Join(std::uint32_t region, std::uint32_t ring, std::uint32_t into,
                                std::uint32_t size) {
    parent_[region] = into;
    sizes_[into] += sizes_[region];
    std::swap(NextBlock(into), NextBlock(ring));
    joins_.push_back({region, into});
    if (steps_.empty() || steps_.back().size != size)
        steps_.push_back({size, 0});
    steps_.back().joins = joins_.size();
}

std::uint64_t ShapeMerger::Merging::JoinsBelow(std::uint64_t minimumPixels) const {
    const auto after = std::partition_point(
        steps_.begin(), steps_.end(), [&](const Step& step) { return step.size < minimumPixels; });
    return after == steps_.begin() ? 0 : std::prev(after)->joins;
}

std::vector<TAlphaColor> ShapeMerger::Merging::ColoursAfter(std::uint64_t minimumPixels) const {
    std::vector<TAlphaColor> colours(runs_.colours.begin(), runs_.colours.end());
    // Latest first: the region a patch joined has its last colour before the patch takes it.
    for (std::size_t j = JoinsBelow(minimumPixels); j-- > 0;)
        colours[joins_[j].region] = colours[joins_[j].into];
    return colours;
}

inline void ShapeMerger::Runs::FewBorders::Meet(std::uint32_t other, std::uint32_t pairs) {
    for (int k = 0; k < 2; ++k) {
        if (neighbour[k] == other) {
            // A border too long to count here is left to the walk, as the borders of many are.
            if (length[k] > ~std::uint32_t{0} - pairs)
                break;
            length[k] += pairs;
            return;
        }
        if (neighbour[k] == NoNeighbour) {
            neighbour[k] = other;
            length[k] = pairs;
            return;
        }
    }
    neighbour[0] = neighbour[1] = ManyNeighbours;
}

void ShapeMerger::Runs::FewBorders::Meet(const FewBorders& more) {
    if (more.Many())
        neighbour[0] = neighbour[1] = ManyNeighbours;
    for (int k = 0; k < 2 && !Many() && more.neighbour[k] != NoNeighbour; ++k)
        Meet(more.neighbour[k], more.length[k]);
}

// Walks row y's runs alongside row y - 1's, as the labelling does: each run meets its first run
// of the other row where the walk comes to it, and each step of the walk is a border of the two
// runs' patches where they differ, as long as the columns the runs share. As in the labelling,
// the next ends are loaded ahead and the walk moves on by masks, so that a step waits on a
// compare rather than on a load or a branch it cannot foresee; each run's first run of the other
// row is written again at every step while the walk is at it, the same value each time. Both rows
// end at the width, so the walk ends on both at once.
template <typename Meet> void ShapeMerger::Runs::WalkRowPair(int y, Meet meet) {
    const std::uint32_t aboveFirst = rowStart[std::size_t(y) - 1];
    const std::uint32_t first = rowStart[std::size_t(y)];
    const std::int32_t* aboveEnds = ends.data() + aboveFirst;
    const std::int32_t* rowEnds = ends.data() + first;
    const std::uint32_t* abovePatches = patches.data() + aboveFirst;
    const std::uint32_t* rowPatches = patches.data() + first;
    std::uint16_t* belowOfAbove = firstBelow.data() + aboveFirst;
    std::uint16_t* aboveOfRow = firstAbove.data() + first;
    const int lastAbove = int(first - aboveFirst) - 1;
    const int lastRun = int(rowStart[std::size_t(y) + 1] - first) - 1;
    int a = 0;
    int r = 0;
    std::int32_t aboveEnd = aboveEnds[0];
    std::int32_t rowEnd = rowEnds[0];
    std::int32_t start = 0;
    std::uint16_t firstAboveOfRun = 0;
    std::uint16_t firstBelowOfAbove = 0;
    while (r <= lastRun) {
        const std::int32_t nextAboveEnd = aboveEnds[std::min(a + 1, lastAbove)];
        const std::int32_t nextRowEnd = rowEnds[std::min(r + 1, lastRun)];
        aboveOfRow[r] = firstAboveOfRun;
        belowOfAbove[a] = firstBelowOfAbove;
        const std::int32_t end = std::min(aboveEnd, rowEnd);
        const std::uint32_t up = abovePatches[a];
        const std::uint32_t own = rowPatches[r];
        if (up != own) {
            meet(up, own, std::uint32_t(end - start));
            meet(own, up, std::uint32_t(end - start));
        }
        start = end;
        // All ones where a run ends here and the walk moves past it.
        const std::int32_t aboveDone = -std::int32_t(aboveEnd <= rowEnd);
        const std::int32_t rowDone = -std::int32_t(rowEnd <= aboveEnd);
        aboveEnd ^= (aboveEnd ^ nextAboveEnd) & aboveDone;
        rowEnd ^= (rowEnd ^ nextRowEnd) & rowDone;
        a -= aboveDone;
        r -= rowDone;
        firstAboveOfRun = rowDone != 0 ? std::uint16_t(a) : firstAboveOfRun;
        firstBelowOfAbove = aboveDone != 0 ? std::uint16_t(r) : firstBelowOfAbove;
    }
}

// Strips of rows find their borders each on its own thread, and then their seams. A strip
// writes the borders of the patches that start in it; a patch that starts above it reaches into
// it across its first row, and the strip keeps that patch's borders apart, to be added after.
// The runs beside each other in a row are of two patches always.
void ShapeMerger::Runs::FindNeighbours() {
    firstAbove.resize(ends.size());
    firstBelow.resize(ends.size());
    fewBorders.assign(PatchCount(), FewBorders{});
    if (width == 0)
        return;
    const RowBlocks strips = RowBlocks::OnePerThread(height);
    // Patches are numbered by their first pixel: those that start in a strip come after every
    // patch of the rows above it.
    std::vector<std::uint32_t> firstPatch(std::size_t(strips.Count()), 0);
    for (int k = 1; k < strips.Count(); ++k) {
        const std::uint32_t* stripPatches =
            patches.data() + rowStart[std::size_t(strips.First(k - 1))];
        const std::uint32_t* seam = patches.data() + rowStart[std::size_t(strips.First(k))];
        firstPatch[std::size_t(k)] =
            std::max(firstPatch[std::size_t(k) - 1], *std::max_element(stripPatches, seam) + 1);
    }
    struct FromAbove {
        std::vector<std::uint32_t> patches;
        std::vector<FewBorders> borders;
    };
    std::vector<FromAbove> fromAbove(std::size_t(strips.Count()));
    strips.ForEach([&](int k) {
        const int first = strips.First(k);
        const std::uint32_t firstOwnPatch = firstPatch[std::size_t(k)];
        FromAbove& above = fromAbove[std::size_t(k)];
        for (std::uint32_t i = rowStart[std::size_t(first)]; i < rowStart[std::size_t(first) + 1];
             ++i)
            if (patches[i] < firstOwnPatch)
                above.patches.push_back(patches[i]);
        std::sort(above.patches.begin(), above.patches.end());
        above.patches.erase(std::unique(above.patches.begin(), above.patches.end()),
                            above.patches.end());
        above.borders.resize(above.patches.size());
        // Each such patch's place among them, by its number: left uninitialised but where a
        // patch from above has one, so that the pages no patch from above lies on are not
        // touched.
        PictureArray<std::uint32_t> place(k > 0 ? firstOwnPatch : 0);
        for (std::uint32_t n = 0; n < above.patches.size(); ++n)
            place[above.patches[n]] = n;
        const auto meet = [&](std::uint32_t patch, std::uint32_t other, std::uint32_t length) {
            (patch >= firstOwnPatch ? fewBorders[patch] : above.borders[place[patch]])
                .Meet(other, length);
        };
        for (int y = first; y < strips.End(k); ++y) {
            for (std::uint32_t i = rowStart[std::size_t(y)]; i + 1 < rowStart[std::size_t(y) + 1];
                 ++i) {
                meet(patches[i], patches[i + 1], 1);
                meet(patches[i + 1], patches[i], 1);
            }
            if (y > first)
                WalkRowPair(y, meet);
        }
    });
    const auto meet = [&](std::uint32_t patch, std::uint32_t other, std::uint32_t length) {
        fewBorders[patch].Meet(other, length);
    };
    for (int k = 1; k < strips.Count(); ++k) {
        WalkRowPair(strips.First(k), meet);
        const FromAbove& above = fromAbove[std::size_t(k)];
        for (std::size_t n = 0; n < above.patches.size(); ++n)
            fewBorders[above.patches[n]].Meet(above.borders[n]);
    }
}

// Counted into place: each patch's end found from the counts, then its runs put in from the
// last up, so that each patch's first row is the last one written.
void ShapeMerger::Runs::ListPatchRuns() {
    patchRunStart.assign(std::size_t(PatchCount()) + 1, 0);
    for (const std::uint32_t patch : patches)
        ++patchRunStart[patch];
    std::uint32_t end = 0;
    for (std::uint32_t& place : patchRunStart)
        place = end += place;
    runsByPatch.resize(ends.size());
    firstRow.resize(PatchCount());
    for (int y = height; y-- > 0;)
        for (std::uint32_t i = rowStart[std::size_t(y) + 1]; i-- > rowStart[std::size_t(y)];) {
            runsByPatch[--patchRunStart[patches[i]]] = i;
            firstRow[patches[i]] = std::uint16_t(y);
        }
}

ShapeMerger::ShapeMerger(const TBitmapData& picture) : runs_(std::make_unique<Runs>()) {
    Runs& r = *runs_;
    static_cast<PatchRuns&>(r) = FindPatchRuns(picture);
    assert(r.width <= TBitmap::MaxSide && r.height <= TBitmap::MaxSide);
    r.FindNeighbours();
    r.ListPatchRuns();
    merging_ = std::make_unique<Merging>(r);
}

ShapeMerger::~ShapeMerger() = default;

std::uint64_t ShapeMerger::Patches() const {
    return runs_->PatchCount();
}

std::uint64_t ShapeMerger::PatchesAfter(std::uint64_t minimumPixels) const {
    const std::uint64_t patches = Patches();
    if (patches == 0)
        return 0;
    if (runs_->Pixels() < minimumPixels)
        return 1;
    const std::scoped_lock locked(merging_->lock);
    merging_->MergeBelow(minimumPixels);
    return patches - merging_->JoinsBelow(minimumPixels);
}

void ShapeMerger::Merge(std::uint64_t minimumPixels, const TBitmapData& picture,
                        const TBitmapData* copy) const {
    const Runs& r = *runs_;
    if (r.sizes.empty())
        return;
    std::vector<TAlphaColor> colours;
    if (r.Pixels() < minimumPixels) {
        // The whole picture in the largest patch's colour.
        std::uint32_t largest = 0;
        for (std::uint32_t p = 1; p < r.sizes.size(); ++p)
            if (Preferred(r.sizes[p], r.colours[p], p, r.sizes[largest], r.colours[largest],
                          largest))
                largest = p;
        colours.assign(r.sizes.size(), r.colours[largest]);
    } else {
        const std::scoped_lock locked(merging_->lock);
        merging_->MergeBelow(minimumPixels);
        colours = merging_->ColoursAfter(minimumPixels);
    }
    // Only the runs of patches whose colour changed are written; a row goes to the copy whole.
    ForEachRowBlock(r.height, std::size_t(r.width) * sizeof(TAlphaColor), [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            TAlphaColor* row = RowStart(picture, y);
            for (std::uint32_t i = r.rowStart[std::size_t(y)]; i < r.rowStart[std::size_t(y) + 1];
                 ++i) {
                const std::uint32_t patch = r.patches[i];
                assert(row[r.StartOf(i, y)] == r.colours[patch]); // the picture the patches are of
                if (colours[patch] != r.colours[patch])
                    std::fill(row + r.StartOf(i, y), row + r.ends[i], colours[patch]);
            }
            if (copy != nullptr)
                std::copy_n(row, r.width, RowStart(*copy, y));
        }
    });
}
