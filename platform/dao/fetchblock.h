#pragma once
// The rows a record grid asks its recordset for at a time: the planner weighs what a first screen
// costs by it, and the grid reads in blocks of it. A header of its own, so that the grid sees the
// number without the engine's headers.

namespace pvdao {
constexpr long kFetchBlock = 500;
}  // namespace pvdao
