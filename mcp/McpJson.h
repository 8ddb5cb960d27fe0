#pragma once
// The JSON value of every MCP message, schema and result. Objects keep their members in insertion order:
// that order is what clients see. Only mcp/ and its tests include this (the JSON library is heavy).

#include <nlohmann/json.hpp>

using McpJson = nlohmann::ordered_json;
