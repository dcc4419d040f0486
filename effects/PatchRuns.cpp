// SPDX-License-Identifier: MIT
#include "PatchRuns.h"

#include "Cores.h"
#include "RowRuns.h"

#include <algorithm>

std::uint32_t RootOf(PictureVector<std::uint32_t>& parent, std::uint32_t id) {
    while (parent[id] != id) {
        parent[id] = parent[parent[id]];
        id = parent[id];
    }
    return id;
}

int PatchRuns::RowOf(std::uint32_t run) const {
    return int(std::upper_bound(rowStart.begin(), rowStart.end(), run) - rowStart.begin()) - 1;
}

std::uint32_t PatchRuns::FirstPast(int row, std::int32_t start) const {
    const auto first = ends.begin() + rowStart[std::size_t(row)];
    const auto last = ends.begin() + rowStart[std::size_t(row) + 1];
    return std::uint32_t(std::upper_bound(first, last, start) - ends.begin());
}

namespace {

// The labels of one strip of rows, numbered from 0 in the order their first runs come: each
// label's parent (the oldest label of its patch that the strip has joined it to), colour and
// pixels.
struct StripLabels {
    PictureVector<std::uint32_t> parent;
    PictureVector<TAlphaColor> colours;
    PictureVector<std::uint64_t> pixels;
};

void JoinLabels(PictureVector<std::uint32_t>& parent, std::uint32_t a, std::uint32_t b) {
    const std::uint32_t x = RootOf(parent, a);
    const std::uint32_t z = RootOf(parent, b);
    if (x != z)
        parent[std::max(x, z)] = std::min(x, z);
}

// Finds the runs of the rows [first, end), counted already, and labels them as if the strip
// were a picture of its own; each row while its pixels are in the cache.
StripLabels LabelStrip(const TBitmapData& picture, PatchRuns& r, int first, int end) {
    StripLabels strip;
    // The finder may write past a row's last run: it writes into room of the row's width.
    std::vector<std::int32_t> rowEnds(std::size_t(r.width) + 4);
    for (int y = first; y < end; ++y) {
        const TAlphaColor* pixels = RowStart(picture, y);
        const std::uint32_t rowFirst = r.rowStart[std::size_t(y)];
        const std::uint32_t rowLast = r.rowStart[std::size_t(y) + 1];
        RunEndsOf(pixels, r.width, rowEnds.data());
        std::copy_n(rowEnds.begin(), rowLast - rowFirst, r.ends.begin() + rowFirst);
        // A run joins the patches of the runs of its colour above it, and takes the first one's
        // label.
        const std::uint32_t aboveFirst = y > first ? r.rowStart[std::size_t(y) - 1] : rowFirst;
        LabelFromRowAbove(
            y > first ? RowStart(picture, y - 1) : nullptr, r.ends.data() + aboveFirst,
            r.patches.data() + aboveFirst, int(rowFirst - aboveFirst), pixels,
            r.ends.data() + rowFirst, int(rowLast - rowFirst), r.patches.data() + rowFirst,
            [&](std::uint32_t up, std::uint32_t label) { JoinLabels(strip.parent, up, label); });
        for (std::uint32_t i = rowFirst; i < rowLast; ++i) {
            if (r.patches[i] == NoRunLabel) {
                r.patches[i] = std::uint32_t(strip.parent.size());
                strip.parent.push_back(r.patches[i]);
                strip.colours.push_back(pixels[r.StartOf(i, y)]);
                strip.pixels.push_back(0);
            }
            strip.pixels[r.patches[i]] += std::uint64_t(r.ends[i] - r.StartOf(i, y));
        }
    }
    return strip;
}

} // namespace

// Strips of rows find their runs and label them each on its own thread; the labels of runs that
// meet across a seam are joined afterwards, and every run then takes its patch's number.
PatchRuns FindPatchRuns(const TBitmapData& picture) {
    PatchRuns r;
    r.width = std::max(picture.FWidth, 0);
    r.height = std::max(picture.FHeight, 0);
    r.rowStart.assign(std::size_t(r.height) + 1, 0);
    if (r.width == 0)
        return r;
    const RowBlocks strips = RowBlocks::OnePerThread(r.height);
    // The runs counted first, so that every list is allocated once at its size.
    strips.ForEach([&](int strip) {
        std::vector<std::int32_t> rowEnds(std::size_t(r.width) + 4);
        for (int y = strips.First(strip); y < strips.End(strip); ++y)
            r.rowStart[std::size_t(y) + 1] =
                std::uint32_t(RunEndsOf(RowStart(picture, y), r.width, rowEnds.data()));
    });
    for (int y = 0; y < r.height; ++y)
        r.rowStart[std::size_t(y) + 1] += r.rowStart[std::size_t(y)];
    r.ends.resize(r.rowStart.back());
    r.patches.resize(r.rowStart.back());
    std::vector<StripLabels> labels(std::size_t(strips.Count()));
    strips.ForEach([&](int strip) {
        labels[std::size_t(strip)] = LabelStrip(picture, r, strips.First(strip), strips.End(strip));
    });
    // The strips' labels one after another, each strip's after those of the strips above it: in
    // the order of their first runs, as one labelling of the whole picture would have them.
    std::vector<std::uint32_t> firstLabel(labels.size() + 1, 0);
    for (std::size_t k = 0; k < labels.size(); ++k)
        firstLabel[k + 1] = firstLabel[k] + std::uint32_t(labels[k].parent.size());
    PictureVector<std::uint32_t> parent(firstLabel.back());
    for (std::size_t k = 0; k < labels.size(); ++k)
        for (std::uint32_t label = 0; label < labels[k].parent.size(); ++label)
            parent[firstLabel[k] + label] = firstLabel[k] + labels[k].parent[label];
    // Each seam: the first row of a strip labelled from the last row of the one above it.
    std::vector<std::uint32_t> aboveLabels;
    std::vector<std::uint32_t> fromAbove;
    for (int k = 1; k < strips.Count(); ++k) {
        const int y = strips.First(k);
        const std::uint32_t aboveFirst = r.rowStart[std::size_t(y) - 1];
        const std::uint32_t rowFirst = r.rowStart[std::size_t(y)];
        const std::uint32_t rowLast = r.rowStart[std::size_t(y) + 1];
        aboveLabels.resize(rowFirst - aboveFirst);
        for (std::uint32_t i = aboveFirst; i < rowFirst; ++i)
            aboveLabels[i - aboveFirst] = firstLabel[std::size_t(k) - 1] + r.patches[i];
        fromAbove.resize(rowLast - rowFirst);
        LabelFromRowAbove(
            RowStart(picture, y - 1), r.ends.data() + aboveFirst, aboveLabels.data(),
            int(aboveLabels.size()), RowStart(picture, y), r.ends.data() + rowFirst,
            int(fromAbove.size()), fromAbove.data(),
            [&](std::uint32_t up, std::uint32_t label) { JoinLabels(parent, up, label); });
        for (std::uint32_t i = rowFirst; i < rowLast; ++i)
            if (fromAbove[i - rowFirst] != NoRunLabel)
                JoinLabels(parent, fromAbove[i - rowFirst],
                           firstLabel[std::size_t(k)] + r.patches[i]);
    }
    // Patches numbered by their first pixel, row by row: a root is its patch's oldest label.
    // A label's parent is never younger than it, so one pass in order numbers each root as it
    // meets it and gives every other label its parent's number, which is its root's. In place:
    // each label's parent becomes its patch's number.
    PictureVector<std::uint32_t>& number = parent;
    std::uint32_t patches = 0;
    r.colours.reserve(parent.size());
    r.sizes.reserve(parent.size());
    for (std::size_t k = 0; k < labels.size(); ++k)
        for (std::uint32_t label = 0; label < labels[k].parent.size(); ++label) {
            const std::uint32_t global = firstLabel[k] + label;
            if (parent[global] == global) {
                number[global] = patches++;
                r.colours.push_back(labels[k].colours[label]);
                r.sizes.push_back(0);
            } else {
                number[global] = number[parent[global]];
            }
            r.sizes[number[global]] += labels[k].pixels[label];
        }
    strips.ForEach([&](int strip) {
        const std::uint32_t offset = firstLabel[std::size_t(strip)];
        for (std::uint32_t i = r.rowStart[std::size_t(strips.First(strip))];
             i < r.rowStart[std::size_t(strips.End(strip))]; ++i)
            r.patches[i] = number[offset + r.patches[i]];
    });
    return r;
}
