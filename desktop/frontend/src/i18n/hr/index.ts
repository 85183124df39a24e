import calendar from './calendar';
import caseview from './caseview';
import common from './common';
import customers from './customers';
import errors from './errors';
import fields from './fields';
import jobs from './jobs';
import labels from './labels';
import language from './language';
import nav from './nav';
import setup from './setup';
import ui from './ui';
import updates from './updates';
import vehicles from './vehicles';

export default {
  common,
  nav,
  labels,
  errors,
  fields,
  setup,
  customers,
  vehicles,
  jobs,
  calendar,
  caseview,
  updates,
  language,
  ui,
};
