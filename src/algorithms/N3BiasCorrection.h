#pragma once
// One-call N3 bias correction of a loaded image: Otsu foreground mask, N3 on a four-times shrunk copy,
// the fitted log field evaluated on the full grid, and the image divided by its exponential.

#include "ApplicationBase.h"

#include "itkImage.h"

class N3BiasCorrection : public ApplicationBase {
  Q_OBJECT

 public:
  N3BiasCorrection() = default;
  ~N3BiasCorrection() override;

  // Returns a new corrected image with the input's grid, or null when no bias field could be estimated
  // (the reason is logged to the user's log file). The input is not changed. Instantiated for
  // itk::Image<float, 3>.
  template <class TImageType>
  typename TImageType::Pointer Run(typename TImageType::Pointer image);
};
