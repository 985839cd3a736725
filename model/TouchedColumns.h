#pragma once

#include <algorithm>
#include <climits>
#include <vector>

/**
 * For each pixel column of a picture, the rows a pen has touched: the
 * smallest and the largest (top > bottom where nothing was touched).
 * Lets the chart restore and put on screen just what its curves covered.
 */
struct TouchedColumns {
    explicit TouchedColumns(int width = 0)
        : top(static_cast<std::size_t>(width), INT_MAX)
        , bottom(static_cast<std::size_t>(width), INT_MIN)
    { }
    /** Add what @p other has touched (of the same width). */
    void include(const TouchedColumns &other)
    {
        for (std::size_t x = 0; x < top.size(); ++x) {
            top[x] = std::min(top[x], other.top[x]);
            bottom[x] = std::max(bottom[x], other.bottom[x]);
        }
    }
    void clear()
    {
        std::fill(top.begin(), top.end(), INT_MAX);
        std::fill(bottom.begin(), bottom.end(), INT_MIN);
    }
    std::vector<int> top;
    std::vector<int> bottom;
};
