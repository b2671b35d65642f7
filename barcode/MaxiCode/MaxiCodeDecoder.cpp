/*
 * Turns a sampled grid of modules into codewords, corrects them and reads the text out of them. A
 * grid passes through gridCodewords to decodeCodewords, which corrects the primary block first,
 * because the mode held there decides how the remaining codewords split into data and check. Only
 * then are the two secondary blocks corrected and the whole handed to interpretCodewords, which
 * can also be called directly on codewords that need no correction. The data values run through
 * decodeData, a small state machine over five code sets with shifts and latches. Failure at any
 * stage gives an empty result, not partial text.
 */
#include "barcode/MaxiCode/MaxiCodeDecoder.h"

#include <exception>
#include <span>

#include "barcode/Common/ReedSolomon/GenericGF.h"
#include "barcode/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "barcode/Model/EciText.h"

namespace barcode::maxicode {

namespace {

// An index computed in int arithmetic (never negative here).
constexpr size_t idx(int i) { return static_cast<size_t>(i); }

// Codeword * 6 + bit of every module, row by row (odd rows are shifted right by half a module and
// have 29 modules).
constexpr int MODULE_BITS[GRID_HEIGHT][GRID_WIDTH] = {
    {124, 125, 130, 131, 136, 137, 142, 143, 148, 149, 154, 155, 160, 161, 166,
     167, 172, 173, 178, 179, 184, 185, 190, 191, 196, 197, 202, 203, -1,  -1},
    {122, 123, 128, 129, 134, 135, 140, 141, 146, 147, 152, 153, 158, 159, 164,
     165, 170, 171, 176, 177, 182, 183, 188, 189, 194, 195, 200, 201, 821, -1},
    {120, 121, 126, 127, 132, 133, 138, 139, 144, 145, 150, 151, 156, 157, 162,
     163, 168, 169, 174, 175, 180, 181, 186, 187, 192, 193, 198, 199, 819, 820},
    {286, 287, 280, 281, 274, 275, 268, 269, 262, 263, 256, 257, 250, 251, 244,
     245, 238, 239, 232, 233, 226, 227, 220, 221, 214, 215, 208, 209, 818, -1},
    {284, 285, 278, 279, 272, 273, 266, 267, 260, 261, 254, 255, 248, 249, 242,
     243, 236, 237, 230, 231, 224, 225, 218, 219, 212, 213, 206, 207, 816, 817},
    {282, 283, 276, 277, 270, 271, 264, 265, 258, 259, 252, 253, 246, 247, 240,
     241, 234, 235, 228, 229, 222, 223, 216, 217, 210, 211, 204, 205, 827, -1},
    {292, 293, 298, 299, 304, 305, 310, 311, 316, 317, 322, 323, 328, 329, 334,
     335, 340, 341, 346, 347, 352, 353, 358, 359, 364, 365, 370, 371, 825, 826},
    {290, 291, 296, 297, 302, 303, 308, 309, 314, 315, 320, 321, 326, 327, 332,
     333, 338, 339, 344, 345, 350, 351, 356, 357, 362, 363, 368, 369, 824, -1},
    {288, 289, 294, 295, 300, 301, 306, 307, 312, 313, 318, 319, 324, 325, 330,
     331, 336, 337, 342, 343, 348, 349, 354, 355, 360, 361, 366, 367, 822, 823},
    {412, 413, 406, 407, 400, 401, 394, 395, 82,  83,  -1,  -1,  16,  17,  40,
     41,  -1,  -1,  45,  46,  112, 113, 388, 389, 382, 383, 376, 377, 833, -1},
    {410, 411, 404, 405, 398, 399, 392, 393, 80,  81,  37,  -1,  14,  15,  38,
     39,  2,   -1,  -1,  44,  110, 111, 386, 387, 380, 381, 374, 375, 831, 832},
    {408, 409, 402, 403, 396, 397, 390, 391, 78,  79,  36,  -1,  -1,  -1,  -1,
     -1,  0,   1,   42,  43,  108, 109, 384, 385, 378, 379, 372, 373, 830, -1},
    {418, 419, 424, 425, 430, 431, 106, 107, 58,  59,  13,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  21,  22,  88,  89,  436, 437, 442, 443, 448, 449, 828, 829},
    {416, 417, 422, 423, 428, 429, 104, 105, 56,  57,  -1,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  19,  20,  86,  87,  434, 435, 440, 441, 446, 447, 839, -1},
    {414, 415, 420, 421, 426, 427, 102, 103, 54,  55,  -1,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  -1,  18,  84,  85,  432, 433, 438, 439, 444, 445, 837, 838},
    {484, 485, 478, 479, 472, 473, 53, -1,  35,  -1,  -1,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  -1,  5,   48,  49, 466, 467, 460, 461, 454, 455, 836, -1},
    {482, 483, 476, 477, 470, 471, 52, -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  -1,  -1,  -1,  -1, 464, 465, 458, 459, 452, 453, 834, 835},
    {480, 481, 474, 475, 468, 469, 50, 51,  34,  -1,  -1,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  -1,  4,   -1,  47, 462, 463, 456, 457, 450, 451, 845, -1},
    {490, 491, 496, 497, 502, 503, 100, 101, 64,  65,  -1,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  -1,  27,  94,  95,  508, 509, 514, 515, 520, 521, 843, 844},
    {488, 489, 494, 495, 500, 501, 98, 99,  62,  63,  -1,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  25,  26,  92,  93, 506, 507, 512, 513, 518, 519, 842, -1},
    {486, 487, 492, 493, 498, 499, 96, 97,  60,  61,  12,  -1,  -1,  -1,  -1,
     -1,  -1,  -1,  23,  24,  90,  91, 504, 505, 510, 511, 516, 517, 840, 841},
    {562, 563, 556, 557, 550, 551, 544, 545, 76,  77,  33,  -1,  -1,  -1,  -1,
     -1,  -1,  7,   70,  71,  118, 119, 538, 539, 532, 533, 526, 527, 851, -1},
    {560, 561, 554, 555, 548, 549, 542, 543, 74,  75,  -1,  -1,  10,  11,  30,
     31,  6,   -1,  68,  69,  116, 117, 536, 537, 530, 531, 524, 525, 849, 850},
    {558, 559, 552, 553, 546, 547, 540, 541, 72,  73,  -1,  32,  8,   9,   28,
     29,  -1,  -1,  66,  67,  114, 115, 534, 535, 528, 529, 522, 523, 848, -1},
    {568, 569, 574, 575, 580, 581, 586, 587, 592, 593, 598, 599, 604, 605, 610,
     611, 616, 617, 622, 623, 628, 629, 634, 635, 640, 641, 646, 647, 846, 847},
    {566, 567, 572, 573, 578, 579, 584, 585, 590, 591, 596, 597, 602, 603, 608,
     609, 614, 615, 620, 621, 626, 627, 632, 633, 638, 639, 644, 645, 857, -1},
    {564, 565, 570, 571, 576, 577, 582, 583, 588, 589, 594, 595, 600, 601, 606,
     607, 612, 613, 618, 619, 624, 625, 630, 631, 636, 637, 642, 643, 855, 856},
    {730, 731, 724, 725, 718, 719, 712, 713, 706, 707, 700, 701, 694, 695, 688,
     689, 682, 683, 676, 677, 670, 671, 664, 665, 658, 659, 652, 653, 854, -1},
    {728, 729, 722, 723, 716, 717, 710, 711, 704, 705, 698, 699, 692, 693, 686,
     687, 680, 681, 674, 675, 668, 669, 662, 663, 656, 657, 650, 651, 852, 853},
    {726, 727, 720, 721, 714, 715, 708, 709, 702, 703, 696, 697, 690, 691, 684,
     685, 678, 679, 672, 673, 666, 667, 660, 661, 654, 655, 648, 649, 863, -1},
    {736, 737, 742, 743, 748, 749, 754, 755, 760, 761, 766, 767, 772, 773, 778,
     779, 784, 785, 790, 791, 796, 797, 802, 803, 808, 809, 814, 815, 861, 862},
    {734, 735, 740, 741, 746, 747, 752, 753, 758, 759, 764, 765, 770, 771, 776,
     777, 782, 783, 788, 789, 794, 795, 800, 801, 806, 807, 812, 813, 860, -1},
    {732, 733, 738, 739, 744, 745, 750, 751, 756, 757, 762, 763, 768, 769, 774,
     775, 780, 781, 786, 787, 792, 793, 798, 799, 804, 805, 810, 811, 858, 859},
};

// The primary message is codewords 0 to 19, a block of its own. The secondary message therefore
// starts at index 20 in the functions below.
constexpr int PRIMARY_DATA = 10;
constexpr int PRIMARY_CHECK = 10;
static_assert(PRIMARY_DATA + PRIMARY_CHECK == PRIMARY_CODEWORDS);

// What a code-set value means besides a character.
enum TCode : int {
    // All codes are negative and all characters are not, so decodeData tells them apart by sign
    // alone.
    CHAR_NONE = -1, // padding or a value without meaning: no text
    ECI_CODE = -2,
    NS_CODE = -3,
    // The five shifts must stay consecutive and descending: decodeData gets the set as SHIFT_A -
    // code, so SHIFT_C gives -10 + 12 = 2, the third table.
    SHIFT_A = -10,
    SHIFT_B = -11,
    SHIFT_C = -12,
    SHIFT_D = -13,
    SHIFT_E = -14,
    LATCH_A = -20,
    LATCH_B = -21,
    // The locks are consecutive too, for the same kind of arithmetic: 2 + (LOCK_C - code) gives 2,
    // 3 or 4.
    LOCK_C = -22,
    LOCK_D = -23,
    LOCK_E = -24,
    TWO_SHIFT_A = -30,
    THREE_SHIFT_A = -31,
};

// The byte (ISO-8859-1 or the ECI's character set) or code of each value in sets A..E.
struct TCodeSets {
    // Indexed by set (0 for A up to 4 for E), then by the six-bit codeword value.
    int table[5][64];
};

// Every entry starts as CHAR_NONE, so a value that no line below assigns is passed over without
// producing text.
constexpr TCodeSets makeCodeSets() {
    TCodeSets s{};
    for (auto& set : s.table)
        for (int& v : set) v = CHAR_NONE;
    // Set A: upper case, digits and punctuation.
    int* a = s.table[0];
    a[0] = '\r';
    // Value 1 is 'A' and value 26 is 'Z'.
    for (int i = 1; i <= 26; ++i) a[i] = 'A' + i - 1;
    a[28] = 0x1C;
    a[29] = 0x1D;
    a[30] = 0x1E;
    a[32] = ' ';
    // Here the value equals the character's ASCII code, so 48 is '0'. Value 33 stays CHAR_NONE: it
    // is the padding that decodeData looks for at the start of the data.
    for (int i = 34; i <= 58; ++i) a[i] = i; // '"' .. ':'
    a[59] = SHIFT_B;
    a[60] = SHIFT_C;
    a[61] = SHIFT_D;
    a[62] = SHIFT_E;
    a[63] = LATCH_B;
    // Set B: lower case and the rest of the printable ASCII.
    int* b = s.table[1];
    // Value 0 is the backquote, so the letters have the same values as in set A: 1 is 'a' and 26
    // is 'z'.
    for (int i = 0; i <= 26; ++i) b[i] = '`' + i;
    b[28] = 0x1C;
    b[29] = 0x1D;
    b[30] = 0x1E;
    b[32] = '{';
    b[34] = '}';
    b[35] = '~';
    b[36] = 0x7F;
    b[37] = ';';
    b[38] = '<';
    b[39] = '=';
    b[40] = '>';
    b[41] = '?';
    b[42] = '[';
    b[43] = '\\';
    b[44] = ']';
    b[45] = '^';
    b[46] = '_';
    b[47] = ' ';
    b[48] = ',';
    b[49] = '.';
    b[50] = '/';
    b[51] = ':';
    b[52] = '@';
    b[53] = '!';
    b[54] = '|';
    // Only set B has the shifts for two and three values, which suit a few capitals or digits amid
    // lower case.
    b[56] = TWO_SHIFT_A;
    b[57] = THREE_SHIFT_A;
    b[59] = SHIFT_A;
    b[60] = SHIFT_C;
    b[61] = SHIFT_D;
    b[62] = SHIFT_E;
    b[63] = LATCH_A;
    // Set C: upper-case accented letters and signs.
    int* c = s.table[2];
    for (int i = 0; i <= 26; ++i) c[i] = 0xC0 + i;
    // Carries on where the first run stopped: values 0 to 26 reach 0xDA, and 32 to 36 give 0xDB to
    // 0xDF. The gap holds the separators and the codes common to all sets.
    for (int i = 32; i <= 36; ++i) c[i] = 0xDB + i - 32;
    const int cSigns[] = {0xAA, 0xAC, 0xB1, 0xB2, 0xB3, 0xB5, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE};
    for (int i = 0; i < 11; ++i) c[37 + i] = cSigns[i];
    // The bytes 0x80 to 0x9F are shared out: 0x80 to 0x89 here, 0x8A to 0x94 in set D, and the
    // rest in set E.
    for (int i = 48; i <= 57; ++i) c[i] = 0x80 + i - 48;
    c[28] = 0x1C;
    c[29] = 0x1D;
    c[30] = 0x1E;
    c[58] = LATCH_A;
    // Value 32, the space in sets A and B, is a letter here, so the space moves to 59.
    c[59] = ' ';
    // In the other sets 60 shifts to C for one value; in C itself it locks. Two 60s in a row from
    // set A therefore first shift to C, then make C the lasting set.
    c[60] = LOCK_C;
    c[61] = SHIFT_D;
    c[62] = SHIFT_E;
    c[63] = LATCH_B;
    // Set D: lower-case accented letters and signs.
    int* d = s.table[3];
    for (int i = 0; i <= 26; ++i) d[i] = 0xE0 + i;
    for (int i = 32; i <= 36; ++i) d[i] = 0xFB + i - 32;
    const int dSigns[] = {0xA1, 0xA8, 0xAB, 0xAF, 0xB0, 0xB4, 0xB7, 0xB8, 0xBB, 0xBF};
    for (int i = 0; i < 10; ++i) d[37 + i] = dSigns[i];
    for (int i = 47; i <= 57; ++i) d[i] = 0x8A + i - 47;
    d[28] = 0x1C;
    d[29] = 0x1D;
    d[30] = 0x1E;
    d[58] = LATCH_A;
    d[59] = ' ';
    d[60] = SHIFT_C;
    d[61] = LOCK_D;
    d[62] = SHIFT_E;
    d[63] = LATCH_B;
    // Set E: control characters and the remaining signs.
    int* e = s.table[4];
    for (int i = 0; i <= 26; ++i) e[i] = i;
    e[30] = 0x1B;
    e[32] = 0x1C;
    e[33] = 0x1D;
    e[34] = 0x1E;
    e[35] = 0x1F;
    const int eSigns[] = {0x9F, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA9, 0xAD, 0xAE, 0xB6};
    // Twelve signs fill 36 to 47 exactly; a longer list would run into the control bytes set from
    // 48 on.
    for (int i = 0; i < 12; ++i) e[36 + i] = eSigns[i];
    for (int i = 48; i <= 57; ++i) e[i] = 0x95 + i - 48;
    e[58] = LATCH_A;
    e[59] = ' ';
    e[60] = SHIFT_C;
    e[61] = SHIFT_D;
    e[62] = LOCK_E;
    e[63] = LATCH_B;
    // These two values mean the same in every set, so an ECI or a packed number can follow without
    // a change of set.
    for (auto& set : s.table) {
        set[27] = ECI_CODE;
        set[31] = NS_CODE;
    }
    return s;
}

constexpr TCodeSets CODE_SETS = makeCodeSets();

// Corrects one block in place; false when it cannot be, or needs more corrections than `limit`.
bool correctBlock(std::vector<int>& block, int checkCount, int limit, int& corrected) {
    // The decoder corrects in place, so the received values are kept to count what it changed.
    const std::vector<int> before = block;
    const TReedSolomonDecoder rs(TGenericGF::gF64());
    if (!rs.decode(block, checkCount)) return false;
    // Check codewords count as changes as well as data.
    int changes = 0;
    for (size_t i = 0; i < block.size(); ++i)
        if (block[i] != before[i]) ++changes;
    // By now the block has already been altered, so after a false return the caller must not use
    // its contents.
    if (changes > limit) return false;
    // Added to, not set, so one counter can run over several blocks.
    corrected += changes;
    return true;
}

// Pads with zeros on the left, 40 becoming "040". A value of more than three digits would come out
// longer, so callers must keep it to 999 or less.
std::string threeDigits(int value) {
    std::string s = std::to_string(value);
    while (s.size() < 3) s.insert(s.begin(), '0');
    return s;
}

// The text of the data codewords, or nothing for a malformed sequence.
struct TDataText {
    std::string text;
    std::vector<int> unknownEcis;
    // Counted from zero; -1 together with a count of 0 means the symbol is not part of a series.
    int saIndex = -1;
    int saCount = 0;
};

// The code sets' values are bytes in the character set of the ECI in force, ISO-8859-1 before any.
std::optional<TDataText> decodeData(std::span<const int> data) {
    TDataText out;
    TEciText bytes;
    // Reading begins in set A, whatever the mode.
    int set = 0;       // the latched set
    int shiftSet = -1; // the set of the next `shiftLeft` values
    int shiftLeft = 0;
    const size_t n = data.size();
    size_t i = 0;
    // Structured append: PAD then position and count, before any data.
    if (n >= 2 && data[0] == 33) {
        // The upper three bits hold the position and the lower three the count, both less one. For
        // example 10 is 001 010: position 2 of 3, stored as index 1 and count 3.
        const int position = (data[1] >> 3) + 1;
        const int count = (data[1] & 7) + 1;
        // An impossible pair, such as position 3 of 2, is no series: i stays 0 and both values are
        // then read as ordinary data, the first as padding.
        if (count >= 2 && position <= count) {
            out.saIndex = position - 1;
            out.saCount = count;
            i = 2;
        }
    }
    while (i < n) {
        const int value = data[i++];
        const int activeSet = shiftLeft > 0 ? shiftSet : set;
        // The shift is used up before the value is acted on, so a code that starts a new shift can
        // set the counter afresh. Any value uses up one step, even one that gives no text.
        if (shiftLeft > 0) --shiftLeft;
        const int code = CODE_SETS.table[activeSet][value & 63];
        if (code >= 0) {
            bytes.putByte(static_cast<uint8_t>(code));
            continue;
        }
        switch (code) {
        case CHAR_NONE: break;
        case NS_CODE: {
            // A number cut off by the end of the data makes the whole message malformed.
            if (i + 5 > n) return std::nullopt;
            int number = 0;
            // Five values of six bits make 30 bits, which fit an int. They are taken raw, past the
            // code sets: 0, 0, 0, 1, 59 give 64 + 59 = 123, written as "000000123".
            for (int k = 0; k < 5; ++k) number = (number << 6) | data[i++];
            // Thirty bits can hold more than nine digits can show.
            if (number > 999999999) return std::nullopt;
            std::string digits = std::to_string(number);
            while (digits.size() < 9) digits.insert(digits.begin(), '0');
            bytes.putText(digits);
            break;
        }
        case ECI_CODE: {
            if (i >= n) return std::nullopt;
            const int first = data[i++];
            int eci = 0;
            int more = 0;
            // The leading bits of the first value tell how many values follow, and its remaining
            // bits are the top of the number. With 33 and then 5, one value follows: (1 << 6) | 5
            // = 69.
            if (first < 32) {
                eci = first;
            } else if (first < 48) {
                eci = first & 15;
                more = 1;
            } else if (first < 56) {
                eci = first & 7;
                more = 2;
            } else if (first < 60) {
                eci = first & 3;
                more = 3;
            } else {
                // 60 to 63 match none of the length prefixes.
                return std::nullopt;
            }
            // Checked before the loop, which reads without looking at the end.
            if (i + static_cast<size_t>(more) > n) return std::nullopt;
            for (int k = 0; k < more; ++k) eci = (eci << 6) | data[i++];
            bytes.setEci(eci);
            break;
        }
        case SHIFT_A:
        case SHIFT_B:
        case SHIFT_C:
        case SHIFT_D:
        case SHIFT_E:
            shiftSet = SHIFT_A - code;
            // Replaces whatever was left of a longer shift: after the one shifted value, reading
            // returns to the latched set.
            shiftLeft = 1;
            break;
        case TWO_SHIFT_A:
            shiftSet = 0;
            shiftLeft = 2;
            break;
        case THREE_SHIFT_A:
            shiftSet = 0;
            shiftLeft = 3;
            break;
        case LATCH_A:
            set = 0;
            shiftLeft = 0;
            break;
        case LATCH_B:
            set = 1;
            // Set A holds this latch, so it can turn up inside a shift of two or three values; the
            // rest of that shift is dropped and set B applies at once.
            shiftLeft = 0;
            break;
        case LOCK_C:
        case LOCK_D:
        case LOCK_E:
            // LOCK_D gives 2 + (-22 + 23) = 3, the table of set D.
            set = 2 + (LOCK_C - code);
            shiftLeft = 0;
            break;
        // A code added to the tables without a case here fails the message instead of vanishing
        // from the text.
        default: return std::nullopt;
        }
    }
    out.unknownEcis = bytes.unknownEcis();
    out.text = bytes.finish();
    return out;
}

} // namespace

// Gives -1 both outside the grid and for a module that carries no codeword bit, so callers need no
// range check of their own.
int moduleBit(int row, int column) {
    if (row < 0 || row >= GRID_HEIGHT || column < 0 || column >= GRID_WIDTH) return -1;
    return MODULE_BITS[row][column];
}

std::optional<std::array<int, CODEWORD_COUNT>> gridCodewords(const TBitMatrix& grid) {
    if (grid.width() != GRID_WIDTH || grid.height() != GRID_HEIGHT) return std::nullopt;
    std::array<int, CODEWORD_COUNT> codewords{};
    for (int r = 0; r < GRID_HEIGHT; ++r)
        for (int c = 0; c < GRID_WIDTH; ++c) {
            const int bit = MODULE_BITS[r][c];
            // The table is indexed row first, getBit column first. A dark module with entry 125
            // sets bit 5 of codeword 20, adding 32; entries of -1 are skipped.
            if (bit >= 0 && grid.getBit(c, r)) codewords[idx(bit / 6)] |= 1 << (bit % 6);
        }
    return codewords;
}

// Changes the codewords only on success; after false they are as they were received.
bool correctPrimary(std::array<int, CODEWORD_COUNT>& codewords) {
    std::vector<int> block(codewords.begin(), codewords.begin() + PRIMARY_DATA + PRIMARY_CHECK);
    int corrected = 0;
    // Ten check codewords can put right at most five wrong ones.
    if (!correctBlock(block, PRIMARY_CHECK, PRIMARY_CHECK / 2, corrected)) return false;
    // The mode is the low four bits of the first codeword; the upper two already belong to the
    // next field in modes 2 and 3.
    const int mode = block[0] & 15;
    if (mode < 2 || mode > 6) return false;
    // The check codewords are copied back too, so that decodeCodewords can count corrections among
    // them.
    std::copy(block.begin(), block.end(), codewords.begin());
    return true;
}

std::optional<TMaxiCodeContent> decodeCodewords(std::array<int, CODEWORD_COUNT> codewords) {
    try {
        // Codewords are six-bit symbols of the 64-element field, and anything else is refused
        // before the arithmetic.
        for (int& c : codewords)
            if (c < 0 || c > 63) return std::nullopt;
        // Taken before any correction, to count the changed codewords at the end.
        const std::array<int, CODEWORD_COUNT> received = codewords;
        if (!correctPrimary(codewords)) return std::nullopt;
        const bool enhanced = (codewords[0] & 15) == 5;
        // Either split fills the 124 codewords after the primary message: 68 + 56 or 84 + 40.
        const int secondaryData = enhanced ? 68 : 84;
        const int secondaryCheck = enhanced ? 56 : 40;
        // The secondary message is two interleaved blocks: odd and even positions.
        for (int half = 0; half < 2; ++half) {
            // With 84 data codewords, half 0 collects 20, 22 and so on up to 102, then the check
            // codewords from 104: 42 data and 20 check. Both data sizes are even, so the
            // alternation carries on unbroken into the check part.
            std::vector<int> block;
            for (int k = half; k < secondaryData; k += 2) block.push_back(codewords[idx(20 + k)]);
            for (int k = half; k < secondaryCheck; k += 2) block.push_back(codewords[idx(20 + secondaryData + k)]);
            int corrected = 0;
            // The limit is half of the block's check codewords, 10 or 14. One block beyond repair
            // fails the symbol, since its characters are interleaved with the other's.
            if (!correctBlock(block, secondaryCheck / 2, secondaryCheck / 4, corrected)) return std::nullopt;
            size_t at = 0;
            // Written back in the order they were collected; the two pairs of loops must stay in
            // step.
            for (int k = half; k < secondaryData; k += 2) codewords[idx(20 + k)] = block[at++];
            for (int k = half; k < secondaryCheck; k += 2) codewords[idx(20 + secondaryData + k)] = block[at++];
        }
        auto content = interpretCodewords(codewords);
        if (!content) return std::nullopt;
        for (size_t k = 0; k < codewords.size(); ++k)
            if (codewords[k] != received[k]) ++content->errorsCorrected;
        return content;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Does no error correction and does not test the check codewords, so the input must already be
// corrected.
std::optional<TMaxiCodeContent> interpretCodewords(const std::array<int, CODEWORD_COUNT>& codewords) {
    try {
        for (const int c : codewords)
            if (c < 0 || c > 63) return std::nullopt;
        TMaxiCodeContent content;
        content.mode = codewords[0] & 15;
        if (content.mode < 2 || content.mode > 6) return std::nullopt;
        content.enhanced = content.mode == 5;
        const int secondaryData = content.enhanced ? 68 : 84;
        std::vector<int> data;
        if (content.mode == 2 || content.mode == 3) {
            // In modes 2 and 3 the primary message is the carrier's address data, read further
            // down, so the text comes from the secondary message alone.
            data.assign(codewords.begin() + 20, codewords.begin() + 20 + secondaryData);
        } else {
            // In the other modes the nine primary codewords after the mode come first and the
            // secondary data continues them, 93 values in all or 77 in mode 5. They are joined
            // before decoding because a latch or a number may span the seam.
            data.assign(codewords.begin() + 1, codewords.begin() + PRIMARY_DATA);
            data.insert(data.end(), codewords.begin() + 20, codewords.begin() + 20 + secondaryData);
        }
        auto secondary = decodeData(data);
        if (!secondary) return std::nullopt;
        content.structuredAppendIndex = secondary->saIndex;
        content.structuredAppendCount = secondary->saCount;
        content.unknownEcis = std::move(secondary->unknownEcis);

        if (content.mode == 2 || content.mode == 3) {
            // The structured carrier message: 60 bits, least significant first from the first codeword.
            uint64_t bits = 0;
            // Runs backwards so that codeword 0 ends in the lowest six bits. The fields from the
            // bottom are: mode 4 bits, postcode 36, country 10, service 10.
            for (int k = PRIMARY_DATA - 1; k >= 0; --k)
                bits = (bits << 6) | static_cast<uint64_t>(codewords[static_cast<size_t>(k)]);
            std::string postcode;
            if (content.mode == 2) {
                // In mode 2 the 36 postcode bits are a 30-bit number and, above it, a 6-bit
                // length.
                const uint64_t number = (bits >> 4) & ((1u << 30) - 1);
                const int length = static_cast<int>((bits >> 34) & 63);
                if (number > 999999999 || length > 9) return std::nullopt;
                postcode = std::to_string(number);
                // The length restores leading zeros: 1234 with length 5 becomes "01234". A number
                // with more digits than its length contradicts itself and is refused.
                if (static_cast<int>(postcode.size()) > length) return std::nullopt;
                while (static_cast<int>(postcode.size()) < length) postcode.insert(postcode.begin(), '0');
            } else {
                for (int k = 0; k < 6; ++k) {
                    // Six characters of set A, the first in the highest bits: shift 34 for k = 0,
                    // down to 4 for k = 5.
                    const int value = static_cast<int>((bits >> (4 + 6 * (5 - k))) & 63);
                    const int ch = CODE_SETS.table[0][value];
                    // Shifts, latches and padding have no meaning inside a postcode.
                    if (ch < 0) return std::nullopt;
                    postcode.push_back(static_cast<char>(ch));
                }
            }
            const int country = static_cast<int>((bits >> 40) & 1023);
            const int service = static_cast<int>((bits >> 50) & 1023);
            // Ten bits reach 1023, but both fields are written with three digits.
            if (country > 999 || service > 999) return std::nullopt;
            const std::string primary =
                postcode + '\x1D' + threeDigits(country) + '\x1D' + threeDigits(service) + '\x1D';
            // A message that opens with the seven fixed bytes of this header keeps them and the
            // two after them in front, and the carrier fields go in behind; otherwise they lead
            // the text. The literal is split because the hex escape would otherwise swallow the
            // digits 01.
            const std::string& text = secondary->text;
            if (text.size() >= 9 && text.compare(0, 7,
                                                 "[)>\x1E"
                                                 "01\x1D") == 0)
                content.text = text.substr(0, 9) + primary + text.substr(9);
            else
                content.text = primary + text;
        } else {
            content.text = std::move(secondary->text);
        }
        // Keeps the full set as it was passed in, check codewords included.
        content.codewords.assign(codewords.begin(), codewords.end());
        return content;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A grid of the wrong size ends here, before any correction is tried.
std::optional<TMaxiCodeContent> decodeGrid(const TBitMatrix& grid) {
    auto codewords = gridCodewords(grid);
    if (!codewords) return std::nullopt;
    return decodeCodewords(*codewords);
}

} // namespace barcode::maxicode
