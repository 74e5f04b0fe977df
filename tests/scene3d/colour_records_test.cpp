// Colour records (COLO) among the atoms of a PDB file: each atom takes the colour entry of the
// first record read before it whose mask matches its columns 7-30, as a plain loop over the
// records finds it, and matching costs a few words of 64 records for each column of a line,
// however many records there are.
#include "scene3d/colour_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "reader_fixture.h"
#include "scene3d/colour_map.h"
#include "scene3d/scene.h"

using namespace scene3d;

namespace {

constexpr int kColumns = 24;                 // columns 7-30
constexpr int kRecordsRead = 4096;           // the reader ignores the records after these
const char kPool[] = " AC1#\0\x80\xe9\xff";  // blanks, "#", a NUL byte, bytes past 127

struct Case {
  const char* name;
  int records;     // COLO records written
  int masks;       // different masks they are drawn from; the others repeat one of these
  double wild;     // the chance of "#" in a column of a mask
  int all_wild;    // the record, if any (else -1), whose mask is "#" in every column
  bool near_miss;  // masks and atoms alike a template that no mask matches in full
  int atoms;       // ATOM records written
  bool among;      // records spread among the atoms rather than all before them
  // The most comparisons a line may take, when fewer than a column's for each word of 64 masks:
  // masks that differ from the line in a column whose character few of them accept cost one
  // comparison a word.
  int per_line;
};

class ColourRecords : public ReaderTables {};

// Whether a mask matches the 24 characters, as the records are defined.
bool matches(const std::string& mask, const std::string& text) {
  for (int k = 0; k < kColumns; k++)
    if (mask[k] != '#' && mask[k] != text[k]) return false;
  return true;
}

TEST_F(ColourRecords, FirstMatchOfTheRecordsBeforeEachAtom) {
  const Case cases[] = {
      {"a few records among the atoms", 40, 25, 0.5, 30, false, 600, true, 0},
      {"4,096 copies of one near miss", 4096, 1, 0, -1, true, 400, false, 0},
      {"4,096 different records", 4096, 4096, 0.2, -1, false, 400, true, 0},
      // Column 28 of the masks holds each letter in four words.
      {"4,096 different near misses", 4096, 4096, 0, -1, true, 400, false, 64 + 4 * kColumns},
      {"records past the 4,096th", 4100, 1, 0.3, 4097, false, 300, false, 0},
  };
  std::mt19937 rng(11);
  auto pick = [&rng](int n) { return (int)std::uniform_int_distribution<int>(0, n - 1)(rng); };
  auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  auto any_char = [&] { return kPool[pick((int)sizeof kPool - 1)]; };
  const std::string templ = "   12  CA  ALA A  17    ";

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The masks, each different from the others.
    std::vector<std::string> distinct;
    std::set<std::string> seen;
    while ((int)distinct.size() < c.masks) {
      std::string m = c.near_miss ? templ : std::string(kColumns, ' ');
      if (c.near_miss) {
        const int n = (int)distinct.size();  // letters where the template has blanks
        m[21] = (char)('A' + n / 256);
        m[22] = (char)('A' + n / 16 % 16);
        m[23] = (char)('A' + n % 16);
      } else {
        for (char& ch : m) ch = chance(c.wild) ? '#' : any_char();
      }
      if (seen.insert(m).second) distinct.push_back(m);
    }

    // The lines of the file, in order, and what a plain loop finds for each atom.
    std::string file;
    std::vector<std::string> masks_read;  // the masks of the records the reader takes
    std::vector<int> expected;            // per atom: the colour entry, 0 for none
    int records = 0, atoms = 0;
    while (records < c.records || atoms < c.atoms) {
      bool record = atoms == c.atoms || (records < c.records && (c.among ? chance(0.5) : true));
      if (record) {
        std::string m = records == c.all_wild
                            ? std::string(kColumns, '#')
                            : distinct[records < c.masks ? records : pick(c.masks)];
        file += std::string("COLO  ") + m + "   1.000   0.500   0.000        1.8\n";
        if (records < kRecordsRead) masks_read.push_back(m);
        records++;
        continue;
      }
      // An atom alike a record read so far (its "#" columns filled in), or the template, or
      // anything.
      std::string text(kColumns, ' ');
      if (c.near_miss) {
        text = templ;
        if (!masks_read.empty() && chance(0.3))
          text = masks_read[masks_read.size() - 1 - pick(std::min(8, (int)masks_read.size()))];
      } else if (!masks_read.empty() && chance(0.7)) {
        text = masks_read[pick((int)masks_read.size())];
        for (char& ch : text)
          if (ch == '#') ch = any_char();
      } else {
        for (char& ch : text) ch = any_char();
      }
      char line[96];
      snprintf(line, sizeof line, "%8.3f%8.3f%8.3f  1.00 10.00           C\n", 3.0 * atoms, 0.0,
               0.0);
      file += "ATOM  " + text + line;
      int entry = 0;
      for (size_t k = 0; k < masks_read.size() && !entry; k++)
        if (matches(masks_read[k], text)) entry = startUser + (int)k;
      expected.push_back(entry);
      atoms++;
    }

    const int64_t before = colour_record_comparisons;
    ASSERT_EQ(read(file), 0) << mol_failure;
    const int64_t comparisons = colour_record_comparisons - before;
    ASSERT_EQ(n_atoms, c.atoms);
    int wrong = 0;
    for (int i = 0; i < n_atoms; i++)
      if (get_usercol(i) != expected[i] && wrong++ < 5)
        ADD_FAILURE() << "atom " << i << ": entry " << get_usercol(i) << ", expected "
                      << expected[i];
    // One character of a line against one column of up to 64 masks is one comparison.
    std::set<std::string> kept(masks_read.begin(), masks_read.end());
    const int64_t words = ((int64_t)kept.size() + 63) / 64;
    const int64_t per_line = c.per_line ? c.per_line : kColumns * words;
    EXPECT_LE(comparisons, per_line * (c.atoms + c.records)) << kept.size() << " different masks";
  }
}

}  // namespace
