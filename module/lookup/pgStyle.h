#pragma once
// How a search window opens: with the grid only, or with the search panel too. The ordinals
// are the ones callers pass around (0, 1).
enum pgStyle : int {
    pgSingle = 0,
    pgWordSearch = 1,
};
