// The art parameters: "key = value" lines, '#' starts a comment. Colours are
// "r, g, b" in 0..1. Every key a generator asks for must be present, so a typo
// in the parameter file stops the build instead of drawing a default.
#pragma once

#include <map>
#include <string>

#include "mesh.h"

namespace art {

class Params {
public:
    bool Load(const std::string& path);
    float Num(const std::string& key) const;
    Rgb Colour(const std::string& key) const;
    V3 Vec(const std::string& key) const;
    const std::string& Text(const std::string& key) const;
    bool Ok() const { return missing_.empty(); }
    const std::string& Missing() const { return missing_; }

private:
    const std::string* Find(const std::string& key) const;
    std::map<std::string, std::string> values_;
    mutable std::string missing_;
};

}  // namespace art
