// Shared by the response-math tests: a full channel recompute in the order the
// channel refresh uses, and a snapshot of everything one channel shows.
#pragma once

#include "graph/response_math.h"

#include <array>

namespace kxtest {

inline void recompute(kx::ResponseMath &m, int c)
{
    m.HPF_Response_Update(c);
    m.LPF_Response_Update(c);
    m.EQ_Response_Update(c);
    m.Curve_Points_Update(c);
}

struct ChannelView {
    std::array<double, kx::kAxisPoints> eq, hpf, lpf;
    std::array<QPoint, kx::kAxisPoints> points;
    bool operator==(const ChannelView &o) const
    {
        return eq == o.eq && hpf == o.hpf && lpf == o.lpf && points == o.points;
    }
};

inline ChannelView view(const kx::ResponseMath &m, int c)
{
    return {m.EQ_Response(c), m.HPF_Response(c), m.LPF_Response(c), m.Curve_Points(c)};
}

// Default image with both crossovers switched on.
inline kx::ParamImage imageWithFiltersOn()
{
    kx::ParamImage img;
    img.loadDefaults();
    for (int c = 0; c < kx::kChannels; ++c) {
        img.HPF_Off(c) = 0;
        img.LPF_Off(c) = 0;
    }
    return img;
}

} // namespace kxtest
