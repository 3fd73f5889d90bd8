// The pipeline result as one JSON object (rows with kind, id, score, field, exactness, pins and
// notes; the tie; the block; the fixes; the conversion), for the probe and the page's tests.
#pragma once
#include <string>

#include "lib/pipeline/pipeline.h"

namespace tivra {

std::string hitJson(const Hit& h);
std::string pipelineResultJson(const PipelineResult& r);

}  // namespace tivra
