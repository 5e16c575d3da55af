// Component tests mount pages as the app does: with the catalogues, in Chinese (the catalogue
// the texts of the existing tests are written in).
import { config } from '@vue/test-utils';
import { i18n } from './i18n';

config.global.plugins = [...(config.global.plugins ?? []), i18n];
