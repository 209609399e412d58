#!/bin/sh
# The main job on a small generated sample cohort: set-up and build, a few synthetic subjects, then
# fullrun (cohortprep, then Halvo_CLI inference with two architectures and two fusion methods) with the
# stand-ins of the outside programs, a summary of what was written where, then the viewer on the first
# subject. Only what the job uses is built; tools/run-tests.sh builds the tests and benchmarks too.
set -e
top=$(cd "$(dirname "$0")/.." && pwd)
QUILLON_BUILD_WHAT="the programs and stand-ins the job uses" \
  "$top/tools/build.sh" quillon_sample_job
build=${QUILLON_BUILD_DIR:-$top/build}
bin=$build/bin

subjects=${QUILLON_SAMPLE_SUBJECTS:-3}
grid=${QUILLON_SAMPLE_GRID:-64x64x48}
sample=$top/sample-run
case "$sample" in
  *" "* | *,*)
    # The cohort CSV cannot hold such paths.
    sample=$(mktemp -d "${TMPDIR:-/tmp}/quillon-sample-run.XXXXXX")
    echo "The repository path holds a blank or a ',': the sample run goes to $sample instead."
    ;;
esac
cohort=$sample/cohort
out=$sample/output

# A fresh run every time: cohortprep would otherwise skip the subjects it prepared before.
rm -rf "$cohort" "$out"
mkdir -p "$sample"
echo ">>> Generating the sample cohort: $subjects subjects on a $grid grid in $cohort"
"$bin/make_sample_cohort" -o "$cohort" -n "$subjects" -size "$grid" >/dev/null

echo ">>> Running fullrun on the sample cohort (deepmedic and nnunet, fused with staple and majorityvoting)"
set +e
"$bin/fullrun" -i "$cohort/cohort.csv" -o "$out" -a deepmedic,nnunet -lF staple,majorityvoting
status=$?
set -e

prepared=0
segmentations=0
fused=0
missing=""
first=""
for folder in "$out"/DataForHalvo/*/; do
  [ -d "$folder" ] || continue
  id=$(basename "$folder")
  [ -f "$folder${id}_brain_t1.nii.gz" ] || continue
  prepared=$((prepared + 1))
  [ -n "$first" ] || first=$id
  for map in "$folder"SegmentationsForQC/*_seg.nii.gz; do
    [ -f "$map" ] || continue
    case "$map" in
      *_fused_*) fused=$((fused + 1)) ;;
      *) segmentations=$((segmentations + 1)) ;;
    esac
  done
  for method in staple majorityvoting; do
    [ -f "$folder/SegmentationsForQC/${id}_fused_${method}_seg.nii.gz" ] || missing="$missing $id/$method"
  done
done

echo
echo "Summary of the sample run"
echo "  subjects prepared:          $prepared of $subjects (images in $out/DataForHalvo/<subject>/)"
echo "  segmentations written:      $segmentations (deepmedic and nnunet)"
echo "  fused maps written:         $fused (staple and majorityvoting)"
echo "  per subject:                $out/DataForHalvo/<subject>/SegmentationsForQC/"
echo "  quality-control tree:       $out/DataForQC/"
if [ -n "$first" ]; then
  echo "  first subject's fused map:  $out/DataForHalvo/$first/SegmentationsForQC/${first}_fused_staple_seg.nii.gz"
fi
if [ "$status" -ne 0 ]; then
  echo "fullrun ended with status $status." >&2
  exit "$status"
fi
if [ "$prepared" -ne "$subjects" ] || [ -n "$missing" ]; then
  echo "Not every sample subject was segmented; missing fused maps:${missing:- all}" >&2
  exit 1
fi

# With a display, show the first subject's images with its fused map as the label mask.
echo
if [ -n "${QUILLON_SAMPLE_NO_GUI:-}" ]; then
  echo ">>> Not opening the viewer: QUILLON_SAMPLE_NO_GUI is set"
elif [ -z "${DISPLAY:-}" ]; then
  echo ">>> Not opening the viewer: there is no display (DISPLAY is not set)"
else
  d=$out/DataForHalvo/$first
  images="$d/${first}_brain_t1.nii.gz,$d/${first}_brain_t1ce.nii.gz,$d/${first}_brain_t2.nii.gz,$d/${first}_brain_flair.nii.gz"
  echo ">>> Opening Quillon on $first with its fused map as the mask (close the window to finish)"
  "$bin/Quillon" -i "$images" -m "$d/SegmentationsForQC/${first}_fused_staple_seg.nii.gz" || true
fi
