#pragma once

namespace quellmark::kestrova {

class KeywordLists;

// The keyword lists a station starts with when it has none of its own: warnings first,
// watches and urgent statements next, forecasts in the middle and every other product at
// priority 10, so that no product is deleted before the operator has set up the lists.
// The same files ship in the package's shared data for an operator who wants them back.
namespace DefaultKeywordLists {

// Writes the default list files into the program directory when none of the thirteen list
// files is there, and logs that it did (or why it could not). True when it wrote them.
bool writeWhereNone(const KeywordLists &lists);

} // namespace DefaultKeywordLists

} // namespace quellmark::kestrova
