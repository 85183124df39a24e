import common from './common';
import errors from './errors';
import fields from './fields';
import jobs from './jobs';
import labels from './labels';
import language from './language';
import nav from './nav';
import setup from './setup';
import ui from './ui';
import updates from './updates';

export default { common, nav, labels, errors, fields, setup, jobs, updates, language, ui };
