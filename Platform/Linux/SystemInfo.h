#pragma once
// What the engine asks of the device: for now the number of processors.

namespace SystemInfo
{
    // Processors the system reports online; 0 when the query fails (which leaves the job
    // scheduler without workers).
    int GetProcessorCount();
}
