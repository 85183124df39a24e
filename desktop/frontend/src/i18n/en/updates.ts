import type de from '../de/updates';

export default {
  title: 'Updates',
  up_to_date_toast: 'Korvanta is up to date',
  not_configured: 'Automatic updates are not set up in this version (version {version}).',
  available: 'Version {version} is available.',
  available_on: 'Version {version} is available (published on {date}).',
  up_to_date: 'Korvanta {version} is up to date.',
  check: 'Check for updates',
  install: 'Install update',
  signature_note: 'Updates are installed only when their digital signature is valid.',
  prompt_title: 'Update available',
  prompt_available: 'Korvanta {version} is available',
  published_on: 'Published on {date}',
  prompt_hint:
    'A backup is created automatically before the installation. Korvanta then restarts – please save any open entries first.',
  phase_backup: 'Creating backup …',
  phase_download: 'Downloading update …',
  phase_download_size: 'Downloading update ({size} MB) …',
  phase_install: 'Installing update. Korvanta will restart shortly …',
  later: 'Later',
  install_now: 'Install now',
} satisfies Record<keyof typeof de, string>;
