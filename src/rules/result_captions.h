#pragma once
// The names of the results, as the results window's report writes them;
// the batch command names a result that is not a number by the same words.

namespace rules {

namespace ResultCaptions {

inline constexpr const char* ZX = "Punteggio del soggetto al test X espresso in punti z";
inline constexpr const char* ZY = "Punteggio del soggetto al test Y espresso in punti z";
inline constexpr const char* T = "t";
inline constexpr const char* TwoTailed = "Probabilit\xC3\xA0 a due code";
inline constexpr const char* OneTailed = "Probabilit\xC3\xA0 ad una coda";
// The report spreads the percentage's name over two lines; this short form
// names it on one.
inline constexpr const char* PercentLarger = "Percentuale con discrepanza maggiore";

} // namespace ResultCaptions

} // namespace rules
