# Placeholder: the stand-in interpreter venv/bin/python carries this script's behaviour.
