#pragma once
// The system's UUID generator: random (version 4) UUIDs from the kernel's random source.

// Fills bytes with a new random UUID in its standard byte order (version nibble in byte 6,
// variant bits in byte 8). Returns false when the system gave no random bytes (bytes are zero).
bool GenerateRandomUUID(unsigned char bytes[16]);
