#include "worm/UndoManager.h"

#include <utility>

// The change list is bytes, one entry's changes after another's. An entry's changes start with
// the Checked flag of each of its cells, eight to a byte, when any of them differs from the
// next board: the grouping passes leave it on most of the wood and clear it again. Then come
// records of cells whose other fields differ, in index order, each as they were:
//   head: bit 0 CanEat, bit 1 IsAvailable, bits 2-3 how Position is kept (0 as now, 1 a few
//         rows above now, 2 whole), bit 4 a run of cells follows
//   index: one byte, or 255 and four bytes
//   with bit 4: the run's length less one, one byte (cells first .. first+n alike)
//   kind 1: the rows above now, one byte (1..255); kind 2: x and y, four bytes each
// A fall moves a group's cells down by the same rows, column by column: a few runs.

namespace {
constexpr uint8_t kCanEat = 1, kAvailable = 2, kRun = 16;
constexpr uint8_t kSamePlace = 0, kRowsAbove = 1, kWhole = 2;

uint8_t FlagsOf(const CacheBlockUndo& c) {
    return static_cast<uint8_t>((c.canEat ? kCanEat : 0) | (c.isAvailable ? kAvailable : 0));
}

// How a cell's Position before is kept against its Position now; kWhole for a cell gone since.
uint8_t PlaceKind(const CacheBlockUndo& was, const CacheBlockUndo* now, int32_t& rows) {
    rows = 0;
    if (!now) return kWhole;
    if (was.PosInMap == now->PosInMap) return kSamePlace;
    if (was.PosInMap.x != now->PosInMap.x) return kWhole;
    const int64_t d = static_cast<int64_t>(was.PosInMap.y) - now->PosInMap.y;
    if (d < 1 || d > 255) return kWhole;
    rows = static_cast<int32_t>(d);
    return kRowsAbove;
}

bool SameOtherThanChecked(const CacheBlockUndo& a, const CacheBlockUndo& b) {
    return a.canEat == b.canEat && a.PosInMap == b.PosInMap && a.isAvailable == b.isAvailable;
}

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Describe(std::vector<uint8_t>& out, size_t first, size_t count, const CacheBlockUndo& was,
              const CacheBlockUndo* now) {
    int32_t rows = 0;
    const uint8_t kind = PlaceKind(was, now, rows);
    out.push_back(static_cast<uint8_t>(FlagsOf(was) | (kind << 2) | (count > 1 ? kRun : 0)));
    if (first < 255) {
        out.push_back(static_cast<uint8_t>(first));
    } else {
        out.push_back(255);
        Put(out, static_cast<uint32_t>(first), 4);
    }
    if (count > 1) out.push_back(static_cast<uint8_t>(count - 1));
    if (kind == kRowsAbove) out.push_back(static_cast<uint8_t>(rows));
    if (kind == kWhole) {
        Put(out, static_cast<uint32_t>(was.PosInMap.x), 4);
        Put(out, static_cast<uint32_t>(was.PosInMap.y), 4);
    }
}

// Appends to `out` what turns the board `now` back into `was`; answers whether the Checked
// flags were kept.
bool Encode(const std::vector<CacheBlockUndo>& wasCells, const std::vector<CacheBlockUndo>& nowCells,
            std::vector<uint8_t>& out) {
    const size_t was = wasCells.size(), now = nowCells.size();
    bool checkedKept = was != now;
    for (size_t i = 0; i < was && !checkedKept; ++i) checkedKept = wasCells[i].isChecked != nowCells[i].isChecked;
    if (checkedKept) {
        for (size_t i = 0; i < was; i += 8) {
            uint8_t bits = 0;
            for (size_t b = 0; b < 8 && i + b < was; ++b) bits |= static_cast<uint8_t>(wasCells[i + b].isChecked << b);
            out.push_back(bits);
        }
    }
    {
        for (size_t i = 0; i < was;) {
            const CacheBlockUndo* after = i < now ? &nowCells[i] : nullptr;
            if (after && SameOtherThanChecked(wasCells[i], *after)) {
                ++i;
                continue;
            }
            // Neighbours that changed alike (flags before, rows fallen) share one record.
            int32_t rows = 0;
            const uint8_t kind = PlaceKind(wasCells[i], after, rows);
            size_t n = 1;
            if (kind != kWhole) {
                while (n < 256 && i + n < was && i + n < now) {
                    const CacheBlockUndo& a = wasCells[i + n];
                    const CacheBlockUndo& b = nowCells[i + n];
                    int32_t r = 0;
                    if (SameOtherThanChecked(a, b) || FlagsOf(a) != FlagsOf(wasCells[i]) || PlaceKind(a, &b, r) != kind ||
                        r != rows) {
                        break;
                    }
                    ++n;
                }
            }
            Describe(out, i, n, wasCells[i], after);
            i += n;
        }
    }
    return checkedKept;
}

// Turns `cells` (the board the changes were taken against) back into the board they describe.
void Decode(const uint8_t* p, const uint8_t* const end, bool checkedKept, uint16_t cellCount,
            std::vector<CacheBlockUndo>& cells) {
    cells.resize(cellCount);
    auto take = [&p](int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(*p++) << (8 * i);
        return v;
    };
    if (checkedKept) {
        for (size_t i = 0; i < cells.size(); i += 8) {
            const uint8_t bits = *p++;
            for (size_t b = 0; b < 8 && i + b < cells.size(); ++b) cells[i + b].isChecked = (bits >> b) & 1;
        }
    }
    while (p < end) {
        const uint8_t head = *p++;
        size_t first = *p++;
        if (first == 255) first = take(4);
        const size_t count = (head & kRun) ? static_cast<size_t>(*p++) + 1 : 1;
        const uint8_t kind = (head >> 2) & 3;
        int32_t rows = 0;
        GridPos whole;
        if (kind == kRowsAbove) rows = *p++;
        if (kind == kWhole) {
            whole.x = static_cast<int32_t>(take(4));
            whole.y = static_cast<int32_t>(take(4));
        }
        for (size_t i = first; i < first + count; ++i) {
            CacheBlockUndo& cell = cells[i];
            cell.canEat = (head & kCanEat) != 0;
            cell.isAvailable = (head & kAvailable) != 0;
            if (kind == kRowsAbove) cell.PosInMap.y += rows;
            if (kind == kWhole) cell.PosInMap = whole;
        }
    }
}
} // namespace

void UndoManager::Push(const CacheWormPieceUndo& worm) {
    if (movementDatas.empty()) {
        m_Changes.clear();
    } else {
        // The entry that stops being the newest keeps what differs between its board and this one.
        MovementData& previous = movementDatas.back();
        previous.changesBegin = static_cast<uint32_t>(m_Changes.size());
        previous.checkedKept = Encode(m_Newest, m_Next, m_Changes);
    }
    MovementData entry;
    entry.wormCache = worm;
    entry.cellCount = static_cast<uint16_t>(m_Next.size());
    entry.changesBegin = static_cast<uint32_t>(m_Changes.size());
    movementDatas.push_back(entry);
    std::swap(m_Newest, m_Next);
}

void UndoManager::RemoveNewest() {
    if (movementDatas.empty()) return;
    movementDatas.pop_back();
    if (movementDatas.empty()) {
        m_Changes.clear();
        m_Newest.clear();
        return;
    }
    // The entry before becomes the newest: its board is the newest one with its changes put back.
    const MovementData& entry = movementDatas.back();
    Decode(m_Changes.data() + entry.changesBegin, m_Changes.data() + m_Changes.size(), entry.checkedKept,
           entry.cellCount, m_Newest);
    m_Changes.resize(entry.changesBegin);
}

void UndoManager::Clear() {
    movementDatas.clear();
    m_Changes.clear();
    m_Newest.clear();
    ClearRedo();
}

void UndoManager::KeepForRedo(const CacheWormPieceUndo& worm) {
    if (movementDatas.empty()) return;
    MovementData entry;
    entry.wormCache = worm;
    entry.cellCount = static_cast<uint16_t>(m_Next.size());
    entry.changesBegin = static_cast<uint32_t>(m_RedoChanges.size());
    entry.checkedKept = Encode(m_Next, m_Newest, m_RedoChanges);
    m_Redo.push_back(entry);
}

const std::vector<CacheBlockUndo>* UndoManager::TakeRedo(CacheWormPieceUndo& worm) {
    if (m_Redo.empty()) return nullptr;
    const MovementData entry = m_Redo.back();
    m_Redo.pop_back();
    worm = entry.wormCache;
    m_Next = m_Newest;
    Decode(m_RedoChanges.data() + entry.changesBegin, m_RedoChanges.data() + m_RedoChanges.size(), entry.checkedKept,
           entry.cellCount, m_Next);
    m_RedoChanges.resize(entry.changesBegin);
    return &m_Next;
}

void UndoManager::ClearRedo() {
    m_Redo.clear();
    m_RedoChanges.clear();
}
