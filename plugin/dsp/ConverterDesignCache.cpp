// One design per setting and process: designing takes milliseconds (FFTs of
// tens of thousands of points), and every instance at every rate runs the same
// few settings.
#include "plugin/dsp/ConverterDesign.h"

#include <map>
#include <mutex>
#include <tuple>

namespace quillmere {

std::shared_ptr<const ConverterDesign> SharedConverterDesign(int factor, double transBandPercent,
                                                             double attenuationDb, EResamplerPhase phase) {
  using Key = std::tuple<int, double, double, EResamplerPhase>;
  static std::mutex mutex;
  static std::map<Key, std::shared_ptr<const ConverterDesign>> designs;
  // Held while designing: a second instance asking for the same setting waits
  // for the first design instead of making its own.
  std::lock_guard<std::mutex> lock(mutex);
  std::shared_ptr<const ConverterDesign>& design = designs[Key{factor, transBandPercent, attenuationDb, phase}];
  if (!design) design = DesignConverter(factor, transBandPercent, attenuationDb, phase);
  return design;
}

}  // namespace quillmere
