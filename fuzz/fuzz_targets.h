#pragma once
// The fuzz targets' bodies: one input each, any bytes. A broken property ends
// the call through FuzzFailure (fuzz_check.h).

#include <cstddef>
#include <cstdint>

void FuzzParseEntry(const std::uint8_t* data, std::size_t size);
void FuzzDataFile(const std::uint8_t* data, std::size_t size);
void FuzzBatchInput(const std::uint8_t* data, std::size_t size);
void FuzzPowerRows(const std::uint8_t* data, std::size_t size);
void FuzzControls(const std::uint8_t* data, std::size_t size);
