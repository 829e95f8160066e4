/*
 * Gives JSON value interfaces a common base with its own id; the protected destructor leaves
 * lifetime to reference counting.
 */
#pragma once

#include "win/oleauto.h"

// {7FCA2E92-8B1E-410B-BE45-ED7B32DDF140}
constexpr IID IID_IJSONValueBase = {
    0x7FCA2E92, 0x8B1E, 0x410B, {0xBE, 0x45, 0xED, 0x7B, 0x32, 0xDD, 0xF1, 0x40}};

struct IJSONValueBase : IUnknown
{
    static const IID& interfaceId() { return IID_IJSONValueBase; }

protected:
    ~IJSONValueBase() = default;
};
