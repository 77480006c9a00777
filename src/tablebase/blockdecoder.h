// The block decoder: one block of a compressed table file read and decoded into the cache entry
// that asked for it. Everything a block's bits or matches claim is bounded by the block: a stream
// that runs past its stored bytes, or a match that reaches before the block's first byte, gives no
// value rather than stale or foreign bytes, and nothing is written past the plain size asked for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "tablebase/compressed.h"

namespace velmorant {

constexpr int COMPRESSED_INPUT_AREA_SIZE = 8192;
// The data areas of the cache keep a few spare bytes behind each block, as they are laid out for
// every table file; the decoder itself writes no byte past the block's plain size.
constexpr int COMPRESSED_OUTPUT_SPARE = 36;

// The one decoding buffer of the program; the block being decoded goes straight into the cache
// entry's data area, so only the compressed bytes live here.
struct DecodeWorkBlock {
    int bytesPresent = 0;
    uint8_t* destination = nullptr;
    int plainSize = 0;
    uint32_t inputLength = 0;
    uint32_t tag = 0;
    uint8_t input[COMPRESSED_INPUT_AREA_SIZE + 4] = {};
};

constexpr uint32_t DECODE_WORK_BLOCK_TAG = 0x79a3f29d;

int allocateDecodeBlock(std::unique_ptr<DecodeWorkBlock>* out, int blockSize);
int initDecodeBlock(DecodeWorkBlock* work, int blockSize, uint8_t* destination);
// Reads block n's compressed bytes; a raw block is copied straight to the destination.
int readCompressedBlock(DecodeWorkBlock* work, const CompressedTableInfo* info, FILE* file, uint32_t n);
// Decodes the block just read until size plain bytes are in the destination.
int decompressBlock(DecodeWorkBlock* work, const CompressedTableInfo* info, int size);

// Lays the main code's first level out as the block decoder reads it (see blockdecoder.cpp).
void layOutForBlocks(HuffmanCode* code);

}  // namespace velmorant
