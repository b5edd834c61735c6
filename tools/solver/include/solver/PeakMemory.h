#pragma once
// What the tools report beside a search's own estimate of the memory it held.
namespace sawdust::solver {

// Peak resident memory of this process in kB (VmHWM), 0 when unknown.
long PeakMemoryKb();

} // namespace sawdust::solver
