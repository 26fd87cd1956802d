#pragma once

namespace vek {

// Gives back to the system the memory the allocator keeps free after large documents were
// read and dropped (an office of thousands of staff sends megabytes, decoded on a worker
// thread whose free memory the allocator would otherwise keep). Where the C library offers
// no way to do it, nothing happens.
void returnFreeMemory();

} // namespace vek
