// Assembles a PDF417 symbol's matrix from lines along its rows: the row indicators vote for its
// rows, columns and EC level, each line gets its row, the lines vote for every cell, and the
// corners follow from where the first and last rows were read.
#include "barcode/Pdf417/Pdf417MatrixAssembly.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "barcode/Pdf417/Pdf417LineRead.h"
#include "barcode/Pdf417/Pdf417Runs.h"

namespace barcode::pdf417::locator {

namespace {

// Casts lines across the symbol from one edge, has readLine turn each into slots, and refines that
// shared list of reads step by step. The elected rows, columns and EC level must come first,
// because slot reordering, row numbers and the cell grid all depend on them. Row numbers must then
// be settled before the cells are voted on. The sample budget belongs to the caller and carries
// over from one call to the next.
constexpr int kMaxRows = 90;

// The index with the most votes, the lowest one on a tie, or -1 when nothing was voted for.
int argmax(const std::array<int, 30>& votes) {
    int best = -1;
    for (int i = 0; i < 30; ++i)
        if (votes[static_cast<std::size_t>(i)] > 0 &&
            (best < 0 || votes[static_cast<std::size_t>(i)] > votes[static_cast<std::size_t>(best)]))
            best = i;
    return best;
}

} // namespace

// On false the matrix may already hold new codewords and erasures, so callers may use it only
// after true.
bool assemble(const TBitMatrix& image, const TEdge& start, const TEdge* stop, TPdf417Matrix& matrix, long& budget) {
    const bool fromStop = start.kind == TKind::Stop;
    if (fromStop) stop = nullptr;
    const TPoint reading = fromStop ? start.reading * -1.0F : start.reading;
    TPoint b0, b1;
    if (stop) {
        b0 = stop->a;
        b1 = stop->b;
        // Both edges must run the same way, or lines joining equal t would cross each other inside
        // the symbol.
        if (dot(b1 - b0, start.b - start.a) < 0) std::swap(b0, b1);
    }
    const float edgeLength = length(start.b - start.a);
    // Lines lie about 0.7 apart along the edge: a length of 100 gives 142 lines. The minimum of 8
    // also keeps the division by lineCount - 1 valid.
    const int lineCount = edgeLength < 280.0F ? std::max(8, static_cast<int>(edgeLength / 0.7F)) : 400;
    const float m = start.module;
    std::vector<TLineRead> reads;
    TRuns runs;
    for (int i = 0; i < lineCount; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(lineCount - 1);
        const TPoint p = start.a + (start.b - start.a) * t;
        // With no partner edge the line is made long enough for the widest symbol: 30 data columns
        // plus the start, stop and two row indicators, 17 modules each.
        TPoint q = stop ? b0 + (b1 - b0) * t : p + reading * (17.0F * (kMaxColumns + 4) * m);
        const TPoint dir = unit(q - p);
        const TPoint from = p - dir * (4 * m);
        if (budget <= 0) break;
        // Starting 4 modules before the edge puts the opening pattern at the sample position given
        // to readLine below.
        lineRuns(image, from, q + dir * (4 * m), runs);
        budget -= static_cast<long>(runs.edges.back());
        // module size along this line, which may cross the edge aslant
        const float slant = std::max(0.5F, std::abs(dot(dir, start.reading)));
        TLineRead read = readLine(runs, 4 * m / kSample, m / slant / kSample, fromStop);
        read.t = t;
        // Dropping empty reads is what lets the code below take slots[0] unchecked.
        if (!read.slots.empty()) reads.push_back(std::move(read));
    }
    if (reads.size() < 3) return false;

    // rows, columns and EC level from the row indicators
    std::array<int, 30> rowsHigh{}, ecRow{}, cols{};
    for (const TLineRead& r : reads) {
        // read from the stop side, the first slot is the right row indicator and the last the left
        const TClusteredCodeword left = r.slots[0];
        if (left.cluster >= 0 && left.value < 900) {
            // A row indicator's value modulo 30 holds one of three facts, chosen by its cluster,
            // and the right indicator has them in a different order from the left. Values from 900
            // up are no indicators, as 90 rows make 30 groups of 30.
            auto& votes = left.cluster == 0
                              ? (fromStop ? cols : rowsHigh)
                              : (left.cluster == 3 ? (fromStop ? rowsHigh : ecRow) : (fromStop ? ecRow : cols));
            ++votes[static_cast<std::size_t>(left.value % 30)];
        }
        if (r.stopAt >= 2) {
            const TClusteredCodeword right = r.slots[static_cast<std::size_t>(r.stopAt) - 1];
            if (right.cluster >= 0 && right.value < 900) {
                auto& votes = right.cluster == 0
                                  ? (fromStop ? rowsHigh : cols)
                                  : (right.cluster == 3 ? (fromStop ? ecRow : rowsHigh) : (fromStop ? cols : ecRow));
                ++votes[static_cast<std::size_t>(right.value % 30)];
            }
        }
    }
    const int rh = argmax(rowsHigh);
    const int er = argmax(ecRow);
    const int cc = argmax(cols);
    if (rh < 0 || er < 0 || cc < 0 || er >= 27) return false;
    // Rows less one are split over two votes, and the second also holds the EC level. With rh 7,
    // er 17 and cc 4 this gives 21 + 2 + 1 = 24 rows, 5 columns, level 5 and so 64 check
    // codewords.
    const int rows = 3 * rh + er % 3 + 1;
    const int columns = cc + 1;
    const int ecLevel = er / 3;
    const int ecCount = 2 << ecLevel;
    if (rows < 3 || rows > kMaxRows || columns > kMaxColumns || rows * columns > 928 || rows * columns < ecCount + 1)
        return false;
    const int info[3] = {rh, er, cc};
    if (fromStop) {
        // put the slots in reading order: left row indicator, data columns, right row indicator
        const std::size_t width = static_cast<std::size_t>(columns) + 2;
        for (TLineRead& r : reads) {
            std::vector<TClusteredCodeword> ordered(width);
            // With 3 columns the width is 5, so slot 0 goes to 4 and slot 4 to 0. Slots the line
            // did not reach stay at cluster -1, and surplus ones are dropped.
            for (std::size_t i = 0; i < width && i < r.slots.size(); ++i) ordered[width - 1 - i] = r.slots[i];
            r.slots = std::move(ordered);
            r.stopAt = r.stopAt == columns + 2 ? columns + 2 : -1;
        }
    }

    // each line's row: from its row indicators, else from its neighbours and its clusters
    int stopsSeen = 0, rightIndicators = 0;
    for (TLineRead& r : reads) {
        if (r.stopAt == columns + 2) ++stopsSeen;
        // Trusts an indicator only if its low part agrees with the elected value, then rebuilds
        // the row from the value's group of 30 and the cluster. With er 17, a left value of 77 in
        // cluster 3 gives 3 * 2 + 1 = row 7.
        const auto rowFrom = [&](TClusteredCodeword cw, bool right) {
            if (cw.cluster < 0 || cw.value >= 900) return -1;
            const int which = right ? (cw.cluster / 3 + 2) % 3 : cw.cluster / 3;
            if (cw.value % 30 != info[which]) return -1;
            const int row = 3 * (cw.value / 30) + cw.cluster / 3;
            return row < rows ? row : -1;
        };
        const int left = rowFrom(r.slots[0], false);
        const int right = r.slots.size() > static_cast<std::size_t>(columns) + static_cast<std::size_t>(1)
                              ? rowFrom(r.slots[static_cast<std::size_t>(columns) + static_cast<std::size_t>(1)], true)
                              : -1;
        if (right >= 0) ++rightIndicators;
        // Indicators that contradict each other leave the row at -1, to be settled from the
        // neighbours below.
        if (left >= 0 && right >= 0 && left != right) continue;
        r.row = left >= 0 ? left : right;
    }
    const float rowT = 1.0F / static_cast<float>(rows);
    // Rows found in the first pass serve as neighbours in the second, which reaches lines that
    // came too early in the list.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < reads.size(); ++i) {
            TLineRead& r = reads[i];
            if (r.row >= 0) continue;
            // the nearest line with a known row, within half a row
            const TLineRead* near = nullptr;
            for (std::size_t j = 0; j < reads.size(); ++j)
                if (reads[j].row >= 0 && std::abs(reads[j].t - r.t) < 0.5F * rowT &&
                    (!near || std::abs(reads[j].t - r.t) < std::abs(near->t - r.t)))
                    near = &reads[j];
            if (!near) continue;
            int clusterVotes[3] = {0, 0, 0};
            for (const auto& cw : r.slots)
                if (cw.cluster >= 0) ++clusterVotes[cw.cluster / 3];
            const int c = static_cast<int>(std::max_element(clusterVotes, clusterVotes + 3) - clusterVotes);
            if (clusterVotes[c] == 0) continue;
            // Three consecutive rows have three different remainders, so at most one fits: next to
            // row 7, a line mostly in cluster 6 gets row 8.
            for (int d = -1; d <= 1; ++d) {
                const int row = near->row + d;
                if (row >= 0 && row < rows && row % 3 == c) r.row = row;
            }
        }
        (void)pass;
    }

    // votes per cell
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    std::vector<std::map<int, int>> votes(cells);
    float tRow0 = 0, tRowLast = 0;
    int nRow0 = 0, nRowLast = 0;
    int rowLow = rows, rowHigh = -1;
    for (const TLineRead& r : reads) {
        if (r.row < 0) continue;
        rowLow = std::min(rowLow, r.row);
        rowHigh = std::max(rowHigh, r.row);
        for (int c = 0; c < columns && static_cast<std::size_t>(c) + static_cast<std::size_t>(1) < r.slots.size();
             ++c) {
            const TClusteredCodeword cw = r.slots[static_cast<std::size_t>(c) + static_cast<std::size_t>(1)];
            if (cw.cluster < 0) continue;
            int row = -1;
            // Each codeword's own cluster picks its row, so a line drifting from row 7 into row 8
            // votes in the right row on both sides.
            for (int d = -1; d <= 1; ++d)
                if (r.row + d >= 0 && r.row + d < rows && (r.row + d) % 3 == cw.cluster / 3) row = r.row + d;
            if (row < 0) continue;
            ++votes[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)]
                   [cw.value];
        }
    }
    for (const TLineRead& r : reads) {
        if (r.row == rowLow) {
            tRow0 += r.t;
            ++nRow0;
        }
        if (r.row == rowHigh) {
            tRowLast += r.t;
            ++nRowLast;
        }
    }
    // At least two different rows are needed to tell which end of the edge is the top.
    if (nRow0 == 0 || nRowLast == 0 || rowLow >= rowHigh) return false;

    matrix.codewords.assign(cells, 0);
    matrix.erasures.clear();
    for (std::size_t i = 0; i < cells; ++i) {
        int best = -1, bestCount = 0, second = 0;
        for (const auto& [value, count] : votes[i]) {
            if (count > bestCount) {
                second = bestCount;
                bestCount = count;
                best = value;
            } else if (count > second) {
                second = count;
            }
        }
        // A tie counts as unread, like a cell with no votes, since an erasure at a known place
        // costs less to correct than a wrong value.
        if (best < 0 || bestCount == second)
            matrix.erasures.push_back(static_cast<int>(i));
        else
            matrix.codewords[i] = best;
    }
    if (static_cast<int>(matrix.erasures.size()) > ecCount - 2) return false;
    matrix.rows = rows;
    matrix.columns = columns;
    matrix.ecLevel = ecLevel;
    // Compact needs both signs: no line met a stop pattern, and under a quarter of the lines gave
    // a valid right row indicator.
    matrix.compact = !stop && !fromStop && stopsSeen == 0 && rightIndicators * 4 < static_cast<int>(reads.size());

    // corners: which end of the edges holds the first row
    const bool firstAtA = tRow0 / static_cast<float>(nRow0) < tRowLast / static_cast<float>(nRowLast);
    const TPoint topEdge = firstAtA ? start.a : start.b;
    const TPoint bottomEdge = firstAtA ? start.b : start.a;
    TPoint topStart = topEdge, bottomStart = bottomEdge, topEnd, bottomEnd;
    if (stop) {
        topEnd = firstAtA ? b0 : b1;
        bottomEnd = firstAtA ? b1 : b0;
    } else {
        // The end edge is computed from the module count. For 5 columns that is 17 * 9 + 1 = 154
        // modules, or 17 * 7 + 1 = 120 when compact, which has no right indicator and a single
        // closing bar.
        const float width = static_cast<float>(17 * (columns + (matrix.compact ? 2 : 4)) + 1) * m;
        topEnd = topEdge + reading * width;
        bottomEnd = bottomEdge + reading * width;
        // Here the known edge is the right-hand one, so the ends are swapped to keep the corners
        // in reading order.
        if (fromStop) {
            std::swap(topStart, topEnd);
            std::swap(bottomStart, bottomEnd);
        }
    }
    matrix.corners = {TResultPoint(topStart.x, topStart.y), TResultPoint(topEnd.x, topEnd.y),
                      TResultPoint(bottomEnd.x, bottomEnd.y), TResultPoint(bottomStart.x, bottomStart.y)};
    return true;
}

} // namespace barcode::pdf417::locator
