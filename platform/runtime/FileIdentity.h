#pragma once
// What tells one file from another, whatever name reaches it.

#include <cstdint>

// A file whatever name reaches it: its device and inode numbers.
struct TFileIdentity
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;

    bool operator<(const TFileIdentity& other) const
    {
        return Device != other.Device ? Device < other.Device : Inode < other.Inode;
    }
    bool operator==(const TFileIdentity& other) const
    {
        return Device == other.Device && Inode == other.Inode;
    }
    bool operator!=(const TFileIdentity& other) const { return !(*this == other); }
};
